// TCyborgScript2: the box shell again, near the end of a pass, with a fixed camera, a short
// build-up and no colour changes.
#pragma once

#include "parts/PartCyborg.h"

class TCyborgScript2 : public TCyborgScript {
public:
    explicit TCyborgScript2(TScriptObject* owner);

protected:
    void PlaceCamera() override;
};
