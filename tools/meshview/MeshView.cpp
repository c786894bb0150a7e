// tarvo-meshview KEY PREFIX [--angle A] [--eye X,Y,Z] [--at X,Y,Z] [--light X,Y,Z]
//
// Reads the mesh record KEY from the archive `tarvo` in the current directory, renders it
// through the show's own scene into a 160 x 100 surface and writes two pictures:
//   PREFIX-surface.png  the surface, enlarged 4 times;
//   PREFIX-cells.png    the 80 x 50 console cells the converter makes of it, each character
//                       drawn in its colours as a terminal shows them.
// By default the camera frames the mesh's bounding sphere from the front and a little above,
// a white light stands beside the camera, and the mesh is turned by --angle radians (0.5)
// about its vertical axis. --eye, --at and --light place camera target and light directly.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ShowSettings.h"
#include "common/ShowPictures.h"
#include "content/TalvexDb.h"
#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

namespace {

struct TOptions {
    std::string Key, Prefix;
    double Angle = 0.5;
    bool HasEye = false, HasAt = false, HasLight = false;
    TVector4 Eye, At, Light;
};

bool ParseVector(const char* text, TVector4& v)
{
    float x, y, z;
    char tail;
    if (std::sscanf(text, "%f,%f,%f%c", &x, &y, &z, &tail) != 3)
        return false;
    v = Vector4(x, y, z);
    return true;
}

bool ParseOptions(int argc, char** argv, TOptions& options)
{
    if (argc < 3)
        return false;
    options.Key = argv[1];
    options.Prefix = argv[2];
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--angle") {
            char* end = nullptr;
            options.Angle = std::strtod(value, &end);
            if (end == value || *end != 0)
                return false;
        } else if (name == "--eye") {
            if (!(options.HasEye = ParseVector(value, options.Eye)))
                return false;
        } else if (name == "--at") {
            if (!(options.HasAt = ParseVector(value, options.At)))
                return false;
        } else if (name == "--light") {
            if (!(options.HasLight = ParseVector(value, options.Light)))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Centre of the bounding box and the largest distance of a vertex from it.
void BoundingSphere(const TFluxMesh4& mesh, TVector3& centre, float& radius)
{
    TVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int32_t i = 0; i < mesh.Vertices.Count; ++i) {
        const TVector4& v = *mesh.Vertices.Items(i);
        lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
    }
    centre = mesh.Vertices.Count > 0 ? TVector3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}
                                     : ZeroVector3;
    radius = 0;
    for (int32_t i = 0; i < mesh.Vertices.Count; ++i)
        radius = std::fmax(radius, Vector4Length(Vector4Sub(*mesh.Vertices.Items(i), Vector4From3(centre))));
    if (radius == 0)
        radius = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: tarvo-meshview KEY PREFIX [--angle A] [--eye X,Y,Z] [--at X,Y,Z] [--light X,Y,Z]\n");
        return 2;
    }
    TTXDb archive;
    archive.SetFileName("tarvo");
    archive.OpenMode = omOpenExisting;
    TMemoryStream record, table;
    if (!archive.ReadStream(options.Key, record, MaxMeshRecordBytes)) {
        std::fprintf(stderr, "tarvo-meshview: no record \"%s\" in ./tarvo\n", options.Key.c_str());
        return 1;
    }
    if (!archive.ReadStream("asciilookup.data", table, AsciiTableBytes) || !table.Seek(0) ||
        !ReadAsciiTable(table)) {
        std::fprintf(stderr, "tarvo-meshview: no usable \"asciilookup.data\" in ./tarvo\n");
        return 1;
    }
    TFluxMeshes4 meshes;
    const int32_t index = meshes.AddFromStream(record);
    if (index < 0) {
        std::fprintf(stderr, "tarvo-meshview: \"%s\" is not a usable mesh record\n", options.Key.c_str());
        return 1;
    }
    const TFluxMesh4& mesh = *meshes.Item(index);

    TVector3 centre;
    float radius;
    BoundingSphere(mesh, centre, radius);
    TFluxMatrix world;
    world.Multiply(MatTranslate(Vector3Neg(centre)));
    world.RotateY(options.Angle);
    world.Multiply(MatTranslate(centre));
    // The vertical half view is atan(1 / 1.792591): a sphere fits from about 2.05 radii away,
    // a little more leaves a margin.
    const float distance = radius * 2.4f;
    const TVector4 eye =
        options.HasEye ? options.Eye : Vector4(centre.x, centre.y + 0.35f * distance, centre.z - distance);
    const TVector4 at = options.HasAt ? options.At : Vector4From3(centre);
    const TVector4 light =
        options.HasLight ? options.Light : Vector4(eye.x + 0.5f * distance, eye.y + 0.3f * distance, eye.z);

    TFluxScene scene;
    scene.AspectFactor = SceneAspectFactor;  // as the show's 3D parts draw
    scene.Lights.Add({light, {0, 0}, 4000.0f, 0x00FFFFFF, 0x00FFFFFF});
    if (!scene.AddMesh(mesh, *world.Matrix, 0x00FFFFFF)) {
        std::fprintf(stderr, "tarvo-meshview: \"%s\" is larger than a scene holds\n", options.Key.c_str());
        return 1;
    }
    TFluxMatrix view;
    view.LookAt(eye, at, AxisYVector4);
    scene.Transform(*view.Matrix);
    TSystemSurface surface;
    surface.SetSize(RenderWidth, RenderHeight);
    surface.Clear(0xFF000000);
    scene.Render(surface);

    int32_t visible = 0;
    for (int32_t i = 0; i < scene.FaceCount; ++i)
        visible += scene.SceneFaces[static_cast<size_t>(i)].Visible;
    std::printf("%s: %d vertices, %d faces (%d visible), radius %.3f about (%.3f, %.3f, %.3f)\n",
                options.Key.c_str(), mesh.Vertices.Count, mesh.Faces.Count(), visible, radius, centre.x,
                centre.y, centre.z);

    TAsciiDevice device;
    device.Surface->StretchBilinear(surface, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0, surface.Width,
                                    surface.Height);
    TCharCell cells[ConsoleCellCount];
    for (TCharCell& c : cells)
        c = {32, 0, 0};
    device.Convert(cells);
    const bool ok = WriteShowPictures(options.Prefix, surface, cells);
    if (!ok)
        std::fprintf(stderr, "tarvo-meshview: cannot write %s-*.png\n", options.Prefix.c_str());
    return ok ? 0 : 1;
}
