// The generated meshes: closed solids, wound so the scene keeps the faces turned to the eye,
// with unit outward normals and face points inside their faces.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "app/ShowSettings.h"
#include "builder/MeshBuilder.h"
#include "math/FluxMatrix.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "streams/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

namespace {

struct V {
    double x, y, z;
};
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Of(const TMeshVec& v) { return {v[0], v[1], v[2]}; }

// Vertices that share a position (split for their own normals) are one point of the solid.
std::vector<int32_t> WeldedIds(const TMeshData& mesh)
{
    std::map<std::tuple<long, long, long>, int32_t> ids;
    std::vector<int32_t> out;
    for (const TMeshVec& v : mesh.Vertices) {
        const auto key =
            std::make_tuple(std::lround(v[0] * 1e4), std::lround(v[1] * 1e4), std::lround(v[2] * 1e4));
        out.push_back(ids.emplace(key, static_cast<int32_t>(ids.size())).first->second);
    }
    return out;
}

}  // namespace

class ShowMesh : public ::testing::TestWithParam<size_t> {};

TEST_P(ShowMesh, IsAClosedConsistentlyWoundSolid)
{
    const TNamedMesh named = ShowMeshes()[GetParam()];
    const TMeshData& m = named.Mesh;
    SCOPED_TRACE(named.Key);
    ASSERT_FALSE(m.Faces.empty());
    ASSERT_EQ(m.Normals.size(), m.Vertices.size());
    ASSERT_EQ(m.FacePoints.size(), m.Faces.size());
    // Room for 98 boxes, or two knots, in one scene of 65536 vertices and faces.
    EXPECT_LE(m.Faces.size(), 16384u);
    EXPECT_LE(m.Vertices.size(), 16384u);

    const std::vector<int32_t> weld = WeldedIds(m);
    std::map<std::pair<int32_t, int32_t>, int> edges;
    double volume = 0;
    const auto vertex = [&](int32_t i) { return Of(m.Vertices[static_cast<size_t>(i)]); };
    for (size_t f = 0; f < m.Faces.size(); ++f) {
        const auto& face = m.Faces[f];
        for (int32_t i : face)
            ASSERT_TRUE(i >= 0 && i < static_cast<int32_t>(m.Vertices.size()));
        const V a = vertex(face[0]), b = vertex(face[1]), c = vertex(face[2]);
        const V n = Cross(b - a, c - a);
        ASSERT_GT(Dot(n, n), 0.0) << "degenerate face " << f;
        volume += Dot(a, Cross(b, c)) / 6.0;
        // The corners' normals agree with the winding: both say which side is outside.
        for (int32_t i : face)
            EXPECT_GT(Dot(n, Of(m.Normals[static_cast<size_t>(i)])), 0.0) << "face " << f;
        // The face point is the face's centroid: in its plane and inside its three edges.
        const V p = Of(m.FacePoints[f]);
        EXPECT_NEAR(Dot(p - a, n) / std::sqrt(Dot(n, n)), 0.0, 1e-3);
        for (size_t k = 0; k < 3; ++k) {
            const V e0 = vertex(face[k]), e1 = vertex(face[(k + 1) % 3]);
            EXPECT_GT(Dot(Cross(e1 - e0, p - e0), n), 0.0);
        }
        const auto welded = [&](size_t k) { return weld[static_cast<size_t>(face[k % 3])]; };
        for (size_t k = 0; k < 3; ++k)
            ++edges[{welded(k), welded(k + 1)}];
    }
    // Closed and consistently wound: every edge is used once in each direction.
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    EXPECT_GT(volume, 0.0);
    for (const TMeshVec& n : m.Normals)
        EXPECT_NEAR(std::sqrt(Dot(Of(n), Of(n))), 1.0, 1e-5);
}

TEST(ShowMeshes, SizesSuitTheirScenes)
{
    auto extent = [](const TMeshData& m) {
        V lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (const TMeshVec& v : m.Vertices) {
            lo = {std::min(lo.x, double(v[0])), std::min(lo.y, double(v[1])), std::min(lo.z, double(v[2]))};
            hi = {std::max(hi.x, double(v[0])), std::max(hi.y, double(v[1])), std::max(hi.z, double(v[2]))};
        }
        return std::make_pair(lo, hi);
    };
    const std::vector<TNamedMesh> meshes = ShowMeshes();
    // The boxes are unit cubes centred on the origin: physics bodies and shells scale them.
    for (size_t i : {3u, 4u}) {
        const auto [lo, hi] = extent(meshes[i].Mesh);
        for (double v : {lo.x, lo.y, lo.z})
            EXPECT_FLOAT_EQ(static_cast<float>(v), -0.5f) << meshes[i].Key;
        for (double v : {hi.x, hi.y, hi.z})
            EXPECT_FLOAT_EQ(static_cast<float>(v), 0.5f) << meshes[i].Key;
    }
    // The knots fill a good part of a frame seen from 200 (light) and 300 (medium) units, whose
    // half-height is about 0.56 of the distance, and stay clear of the eye as they spin.
    for (auto [i, distance] : {std::pair{1u, 200.0}, std::pair{2u, 300.0}}) {
        double radius = 0;
        for (const TMeshVec& v : meshes[i].Mesh.Vertices)
            radius = std::max(radius, std::sqrt(Dot(Of(v), Of(v))));
        EXPECT_GT(radius, 0.35 * distance) << meshes[i].Key;
        EXPECT_LT(radius, 0.56 * distance) << meshes[i].Key;
    }
}

// Through the show's own reader and scene: each record loads, and seen from where its part
// looks at it, with a light at the eye, the scene keeps the lit sides turned to the eye.
TEST_P(ShowMesh, LoadsAndShowsItsLitSideThroughTheScene)
{
    const TNamedMesh named = ShowMeshes()[GetParam()];
    SCOPED_TRACE(named.Key);
    const std::vector<uint8_t> record = MakeMeshRecord(named.Mesh);
    TMemoryStream stream;
    stream.Write(record.data(), static_cast<int64_t>(record.size()));
    stream.Seek(0);
    TFluxMesh loaded;
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(loaded.Vertices.Count, static_cast<int32_t>(named.Mesh.Vertices.size()));
    EXPECT_EQ(loaded.Faces.Count(), static_cast<int32_t>(named.Mesh.Faces.size()));
    TFluxMesh4 mesh;
    mesh.Assign(loaded);

    // Boxes scaled up and seen from close by; the tunnel from inside its bore; the knots from
    // 250 units, between the distances of their parts; the sphere from 150.
    const bool box = named.Key == "chamfer1.mesh" || named.Key == "box1.mesh";
    const bool tunnel = named.Key == "wormhole.mesh";
    const float scale = box ? 10.0f : 1.0f;
    const float distance = box ? 25.0f : tunnel ? 380.0f : named.Key == "sphere50.mesh" ? 150.0f : 250.0f;
    const TVector4 eye{0, 0, -distance, 1};
    TFluxScene scene;
    scene.AspectFactor = SceneAspectFactor;
    scene.Lights.Add({eye, {0, 0}, 4000.0f, 0x00FFFFFF, 0x00000000});
    TFluxMatrix world, view;
    world.Scale(scale, scale, scale);
    world.RotateY(0.6);
    world.RotateX(0.4);
    ASSERT_TRUE(scene.AddMesh(mesh, *world.Matrix, 0x00FFFFFF));
    view.LookAt(eye, {0, 0, 0, 1}, {0, 1, 0, 1});
    scene.Transform(*view.Matrix);
    TSystemSurface target;
    target.SetSize(RenderWidth, RenderHeight);
    scene.Render(target);
    int32_t drawn = 0;
    int64_t brightness = 0;
    for (int32_t y = 0; y < target.Height; ++y)
        for (int32_t x = 0; x < target.Width; ++x)
            if (const TPixel p = target.GetPixel(x, y); p != 0) {
                ++drawn;
                brightness += (p >> 8) & 255;
            }
    // A good part of the frame, and mostly lit: faces turned away would be dark.
    EXPECT_GT(drawn, 160 * 100 / 10);
    ASSERT_GT(drawn, 0);
    EXPECT_GT(brightness / drawn, 100);
}

INSTANTIATE_TEST_SUITE_P(All, ShowMesh, ::testing::Range<size_t>(0, 6), [](const auto& test) {
    std::string key = ShowMeshes()[test.param].Key;
    return key.substr(0, key.find('.'));
});
