// Mesh records on arbitrary bytes: a record the reader takes goes the whole way the show takes
// it: prepared (Assign), added to the scene, transformed, lit and drawn, once from near and
// once from far. The sanitizers catch what goes wrong.
#include "app/ShowSettings.h"
#include "math/FluxMatrix.h"
#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "streams/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The scene allocates its stores once, when it is made, as the show's does.
struct TStage {
    TFluxScene Scene;
    TSystemSurface Target;
    TStage()
    {
        Target.SetSize(RenderWidth, RenderHeight);
        Scene.Lights.Add({Vector4(3, 5, -8), {0, 0}, 4000.0f, 0x00FFFFFF, 0x00808080});
    }
};

TStage& Stage()
{
    static TStage* stage = new TStage;
    return *stage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.Write(data, static_cast<int64_t>(size));
    stream.Seek(0);
    TFluxMesh mesh;
    try {
        if (!mesh.LoadFromStream(stream))
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!mesh.IsConsistent())
        std::abort();  // the reader promised a mesh the scene can use
    TFluxMesh4 prepared;
    prepared.Assign(mesh);
    TStage& stage = Stage();
    for (const float distance : {2.5f, 400.0f}) {
        TFluxMatrix view;
        view.LookAt(Vector4(0.3f * distance, 0.5f * distance, -distance), ZeroVector4, AxisYVector4);
        stage.Scene.Clear();
        if (!stage.Scene.AddMesh(prepared, IdentityMatrix, 0xFF80C0FF))
            continue;
        stage.Scene.Transform(*view.Matrix);
        stage.Scene.Render(stage.Target);
    }
    return 0;
}
