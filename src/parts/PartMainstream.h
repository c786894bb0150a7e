// TMainstreamScript: two copies of the light knot, each tumbling about its own axes, under
// the elastic part's three orbiting lights at constant brightness, with a shrinking trail.
// The camera cuts between four viewpoints every quarter order and, in the part's second
// order, pulls back steadily.
#pragma once

#include "parts/PartElastic.h"

class TMainstreamScript : public TOrbitTrailScript {
public:
    explicit TMainstreamScript(TScriptObject* owner);

    void Render() override;
    void Process() override;
    void InitScene() override;

    float Zoom = 0;  // extra camera distance, 0 ... 200

private:
    void PlaceCamera();
};
