// The plain form of the scene's lighting beside the vector forms the scene runs, for the tests
// and benchmarks that hold them against each other. Not for the show's own code.
#pragma once

#include "scene/FluxScene.h"

struct TFluxSceneLanes {
    // As scene.Transform(view), with the lighting in lanes of one, four or eight vertices
    // (eight only where WidestLanes() is 8); the faces are culled as many at a time.
    static void Transform(TFluxScene& scene, const TMatrix4& view, int lanes)
    {
        scene.TransformWith(view, lanes);
    }
    static int WidestLanes() { return TFluxScene::WidestLanes(); }
};
