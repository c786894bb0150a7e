// TTowerScript: a twisting four-sided tower of 128 small chamfered boxes, eight levels high,
// swelling with a size wave that runs along its levels and with the music's hits.
#pragma once

#include "parts/PartCyborg.h"

class TTowerScript : public TPulseScript {
public:
    explicit TTowerScript(TScriptObject* owner);

    void Render() override;
    void Reset() override;
    void InitScene() override;

private:
    void BuildTower();
};
