// The plain form of the scene's lighting beside the vector form the scene runs, for the tests
// and benchmarks that hold the two against each other. Not for the show's own code.
#pragma once

#include "scene/FluxScene.h"

struct TFluxSceneLanes {
    // As scene.Transform(view), with the lighting one vertex at a time (Simd false) or four.
    template <bool Simd>
    static void Transform(TFluxScene& scene, const TMatrix4& view)
    {
        scene.TransformWith<Simd>(view);
    }
};
