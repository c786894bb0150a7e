// The scene: culling, lighting, projection, capacity and the drawing order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SceneFixtures.h"
#include "app/ShowSettings.h"
#include "scene/FluxScene.h"
#include "scene/FluxSceneLanes.h"
#include "surfaces/SystemSurfaces.h"

namespace {

using namespace fixtures;

TFluxLight WhiteLight(TVector4 position, uint32_t diffuse = 0x00FFFFFF, uint32_t specular = 0)
{
    return {position, {0, 0}, 4000.0f, diffuse, specular};
}

// A triangle facing the eye at the origin (front side towards -z) with its corners at depth z.
TFluxMesh FacingTriangle(float z1, float z2, float z3)
{
    return Triangle({0, 0, z1}, {0, 1, z2}, {1, 0, z3});
}

struct SceneTest : ::testing::Test {
    TFluxScene scene;
    TSystemSurface target;
    void SetUp() override { target.SetSize(RenderWidth, RenderHeight); }

    bool VisibleAfterTransform(const TFluxMesh& mesh)
    {
        auto prepared = Prepared(mesh);
        scene.Clear();
        EXPECT_TRUE(scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF));
        scene.Transform(IdentityMatrix);
        return scene.SceneFaces[0].Visible != 0;
    }
};

TEST_F(SceneTest, CullsBackFacesAndFacesReachingDepthOne)
{
    EXPECT_TRUE(VisibleAfterTransform(FacingTriangle(5, 5, 5)));
    EXPECT_FALSE(VisibleAfterTransform(Triangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5}))) << "back face";
    EXPECT_FALSE(VisibleAfterTransform(FacingTriangle(1.0f, 5, 5))) << "a corner exactly at depth 1";
    EXPECT_TRUE(VisibleAfterTransform(FacingTriangle(1.0001f, 5, 5)));
    EXPECT_FALSE(VisibleAfterTransform(FacingTriangle(5, 5, -3))) << "a corner behind the eye";
}

TEST_F(SceneTest, CullsFacesWhollyBeyondOneSideOfThePicture)
{
    // At depth 5 the picture's sides lie at x = +-2.79 (with the default aspect) and
    // y = +-2.79; a face whose corners all lie a quarter farther out is dropped and left unlit.
    struct TCase {
        float X, Y;
        bool Visible;
    };
    const TCase cases[] = {{0, 0, true},     {-4.6f, 0, false}, {3.6f, 0, false},  {0, -4.6f, false},
                           {0, 3.6f, false}, {-3.4f, 0, true},  {2.4f, 2.4f, true}};
    for (const TCase& c : cases) {
        auto prepared = Prepared(Triangle({c.X, c.Y, 5}, {c.X, c.Y + 1, 5}, {c.X + 1, c.Y, 5}));
        scene.Clear();
        scene.AddMesh(*prepared, IdentityMatrix, 0x00123456);
        scene.Lights.Clear();
        scene.Lights.Add(WhiteLight(Vector4(0, 0, -100)));
        scene.Transform(IdentityMatrix);
        EXPECT_EQ(scene.SceneFaces[0].Visible != 0, c.Visible) << c.X << ", " << c.Y;
        EXPECT_EQ(scene.VertexColors[0] == 0x00123456u, !c.Visible) << "lit: " << c.X << ", " << c.Y;
    }
}

TEST_F(SceneTest, DiffuseStraightAlongTheNormalGives253AndTwoLightsSaturate)
{
    auto prepared = Prepared(FacingTriangle(5, 5, 5));
    scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
    // Straight in front of vertex 0 along its normal (0, 0, -1).
    scene.Lights.Add(WhiteLight(Vector4(0, 0, -100)));
    scene.Transform(IdentityMatrix);
    // 255 * 255 >> 8 = 254 for the modulated colour, then 254 * 255 >> 8 = 253; alpha is
    // modulated too, with the light's alpha 0.
    EXPECT_EQ(scene.VertexColors[0], 0x00FDFDFDu);

    scene.Clear();
    scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
    scene.Lights.Add(WhiteLight(Vector4(0, 0, -100)));
    scene.Transform(IdentityMatrix);
    EXPECT_EQ(scene.VertexColors[0], 0x00FFFFFFu);
}

TEST_F(SceneTest, LightsReachOnlyWithinRange)
{
    auto prepared = Prepared(FacingTriangle(5, 5, 5));
    scene.Lights.Add(WhiteLight(Vector4(0, 0, -100)));
    for (const auto& [range, lit] : {std::pair{105.0f, false}, {105.01f, true}}) {
        scene.Clear();
        scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
        scene.Lights.Items(0).Range = range;  // vertex 0 is exactly 105 away
        scene.Transform(IdentityMatrix);
        EXPECT_EQ(scene.VertexColors[0] != 0, lit) << "range " << range;
    }
}

TEST_F(SceneTest, SpecularUsesTheUnclampedAngleAndTheFourthPower)
{
    // The eye sits at the origin; every vertex's normal is (0, 0, -1), towards the eye's side.
    struct Case {
        const char* name;
        TVector3 vertex;
        TVector4 light;
        uint32_t expected;
    } cases[] = {
        // l = e = n: r = n, s = 1, 255 * 255 >> 8 = 254.
        {"mirror", {0, 0, 5}, Vector4(0, 0, 0), 0x00FEFEFE},
        // n . l = 0.5: r . e = 0.5, s^4 = 0.0625, nearest(15.9375) = 16, 255 * 16 >> 8 = 15.
        {"sixty degrees",
         {0, 0, 5},
         Vector4(1000 * std::sin(1.0471976f), 0, 5 - 1000 * std::cos(1.0471976f)),
         0x000F0F0F},
        // Behind the face, n . l = -0.28: no diffuse, but the grazing light's reflection still
        // reaches an eye off to the side: r . e = 0.4808, nearest(13.63) = 14, 255 * 14 >> 8 = 13.
        {"behind the face", {5, 0, 5}, Vector4(965, 0, 285), 0x000D0D0D},
        // Straight behind: the reflection points away from the eye.
        {"straight behind", {0, 0, 5}, Vector4(0, 0, 100), 0},
    };
    // A wide view keeps the face off to the side within the picture.
    scene.FieldOfView = 3.0f;
    for (const auto& c : cases) {
        const TVector3 a = c.vertex;
        auto prepared = Prepared(Triangle(a, {a.x, a.y + 1, a.z}, {a.x + 1, a.y, a.z}));
        scene.Clear();
        scene.Lights.Clear();
        // A black base leaves the specular term alone; the diffuse colour would show if added.
        scene.AddMesh(*prepared, IdentityMatrix, 0xFF000000);
        scene.Lights.Add(WhiteLight(c.light, 0x00FFFFFF, 0x00FFFFFF));
        scene.Transform(IdentityMatrix);
        ASSERT_TRUE(scene.SceneFaces[0].Visible) << c.name;
        EXPECT_EQ(scene.VertexColors[0], c.expected) << c.name;
    }
    // The diffuse term alone, behind the face: nothing.
    auto prepared = Prepared(FacingTriangle(5, 5, 5));
    scene.Clear();
    scene.Lights.Clear();
    scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
    scene.Lights.Add(WhiteLight(Vector4(0, 0, 100)));
    scene.Transform(IdentityMatrix);
    EXPECT_EQ(scene.VertexColors[0], 0u);
}

TEST_F(SceneTest, ProjectsWithTheCotangentOf22Point5Radians)
{
    auto prepared = Prepared(Triangle({2, 1, 4}, {2, 2, 4}, {3, 1, 4}));
    scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
    scene.Transform(IdentityMatrix);
    ASSERT_TRUE(scene.SceneFaces[0].Visible);
    scene.Render(target);
    const double q = 1.0 / std::tan(22.5);
    EXPECT_NEAR(q, 1.792591, 1e-6);
    EXPECT_FLOAT_EQ(scene.ViewVertices.Items(0)->x, static_cast<float>(q * 80 * 2 / 4 + 80));
    EXPECT_FLOAT_EQ(scene.ViewVertices.Items(0)->y, static_cast<float>(-q * 50 * 1 / 4 + 50));
    EXPECT_EQ(scene.ViewVertices.Items(0)->z, 4) << "depth stays";

    TFluxScene narrow;
    narrow.AspectFactor = SceneAspectFactor;
    narrow.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
    narrow.Transform(IdentityMatrix);
    narrow.Render(target);
    EXPECT_FLOAT_EQ(narrow.ViewVertices.Items(0)->x,
                    static_cast<float>(q * SceneAspectFactor * 80 * 2 / 4 + 80));
}

TEST_F(SceneTest, DrawsOpaqueWhateverTheBaseAlphaAndOnlyInsideTheTarget)
{
    auto box = Prepared(Box(1));
    TFluxMatrix view;
    view.LookAt(Vector4(2, 3, -6), ZeroVector4, AxisYVector4);
    scene.Lights.Add(WhiteLight(Vector4(2, 3, -6)));
    scene.AddMesh(*box, IdentityMatrix, 0x00FF8040);
    scene.Transform(*view.Matrix);
    scene.Render(target);
    int drawn = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) {
            const uint32_t p = target.GetPixel(x, y);
            if (p != 0) {
                ++drawn;
                ASSERT_EQ(p >> 24, 255u);
            }
        }
    EXPECT_GT(drawn, 100);

    // A target smaller than the clip rectangle is drawn into within its bounds only.
    TSystemSurface small;
    small.SetSize(40, 30);
    view.LoadIdentity();
    view.LookAt(Vector4(0.3f, 0.4f, -2.6f), ZeroVector4, AxisYVector4);
    scene.Transform(*view.Matrix);
    scene.Render(small);
    int rightColumn = 0;
    for (int y = 0; y < 30; ++y)
        rightColumn += small.GetPixel(39, y) != 0;
    EXPECT_GT(rightColumn, 0) << "the box reaches past the small target's right edge";
}

TEST_F(SceneTest, RefusesMeshesBeyondTheCapacity)
{
    TFluxMesh big;
    for (int i = 0; i < 30000; ++i) {
        big.Vertices.Add({0, 0, 5});
        big.Normals.Add({0, 0, -1});
    }
    auto prepared = Prepared(big);
    EXPECT_TRUE(scene.AddMesh(*prepared, IdentityMatrix, 0));
    EXPECT_TRUE(scene.AddMesh(*prepared, IdentityMatrix, 0));
    EXPECT_FALSE(scene.AddMesh(*prepared, IdentityMatrix, 0));
    EXPECT_EQ(scene.VertexCount, 60000);
    TFluxMesh one, rest;
    one.Vertices.Add({0, 0, 5});
    one.Normals.Add({0, 0, -1});
    for (int i = 0; i < 5535; ++i) {
        rest.Vertices.Add({0, 0, 5});
        rest.Normals.Add({0, 0, -1});
    }
    auto single = Prepared(one), odd = Prepared(rest);
    EXPECT_TRUE(scene.AddMesh(*single, IdentityMatrix, 0));
    // An odd count ending at the capacity writes the store's spare slot, and no further.
    EXPECT_TRUE(scene.AddMesh(*odd, IdentityMatrix, 0));
    EXPECT_EQ(scene.VertexCount, TFluxScene::MaxEntries);
    EXPECT_FALSE(scene.AddMesh(*single, IdentityMatrix, 0));
    scene.Clear();
    EXPECT_TRUE(scene.AddMesh(*prepared, IdentityMatrix, 0));
}

// Appends the one face of `one`, its point at depth z.
void AppendFace(TFluxMesh& mesh, const TFluxMesh& one, float z)
{
    const auto b = mesh.Vertices.Count;
    for (int i = 0; i < 3; ++i) {
        TVector3 v;
        one.Vertices.GetItem(i, v);
        mesh.Vertices.Add(v);
        mesh.Normals.Add({0, 0, -1});
    }
    mesh.Faces.AddFace({{b, b + 1, b + 2}, {}});
    mesh.FacePoints.Add({0, 0, z});
}

TEST_F(SceneTest, EqualDepthsSortAsTheMiddlePivotQuicksortLeavesThem)
{
    // Each case: n faces all at the same depth; the entries' order after the sort.
    const std::vector<std::vector<int32_t>> expected = {{0}, {1, 0}, {2, 1, 0}, {2, 3, 0, 1}};
    for (size_t n = 1; n <= expected.size(); ++n) {
        TFluxMesh mesh;
        for (size_t k = 0; k < n; ++k)
            AppendFace(mesh, FacingTriangle(5, 5, 5), 5);
        auto prepared = Prepared(mesh);
        scene.Clear();
        scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
        scene.Transform(IdentityMatrix);
        scene.Render(target);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(scene.SortEntries[i].Index, expected[n - 1][i]) << n << " faces, entry " << i;
    }
}

// The middle-pivot quicksort as the scene's order is defined, entry by entry.
void ReferenceQuicksort(std::vector<TSortEntry>& entries, int32_t lo, int32_t hi)
{
    while (lo < hi) {
        const float pivot = entries[static_cast<size_t>((lo + hi) / 2)].Z;
        int32_t i = lo, j = hi;
        do {
            while (entries[static_cast<size_t>(i)].Z < pivot)
                ++i;
            while (pivot < entries[static_cast<size_t>(j)].Z)
                --j;
            if (i <= j)
                std::swap(entries[static_cast<size_t>(i++)], entries[static_cast<size_t>(j--)]);
        } while (i <= j);
        if (j - lo < hi - i) {
            ReferenceQuicksort(entries, lo, j);
            lo = i;
        } else {
            ReferenceQuicksort(entries, i, hi);
            hi = j;
        }
    }
}

// Overlapping faces of equal depth take the full sort, which places the others by their ranks;
// the order must be the quicksort's all the same. Depths drawn from a few values or a wide
// range, with both zeros, and a NaN that every depth compares equal to.
TEST_F(SceneTest, TheFullSortLeavesEveryFaceWhereTheQuicksortDoes)
{
    struct TCase {
        int Distinct;  // depths drawn from this many values, or from a wide range for 0
        bool WithNaN;
    };
    const TCase cases[] = {{0, false}, {0, true}, {40, false}, {3, false}};
    std::mt19937 random(23);
    for (const TCase& c : cases) {
        for (int trial = 0; trial < 20; ++trial) {
            TFluxMesh mesh;
            std::vector<TSortEntry> expected;
            for (int32_t k = 0; k < 400; ++k) {
                // Every face covers the middle of the picture; a third of them turn away.
                const TFluxMesh one =
                    k % 3 == 0 ? Triangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5}) : FacingTriangle(5, 5, 5);
                float z = c.Distinct == 0 ? std::uniform_real_distribution<float>(2, 900)(random)
                                          : static_cast<float>(random() % static_cast<uint32_t>(c.Distinct));
                if (k % 50 == 7)  // a few pairs of equal depths among distinct ones
                    z = expected[static_cast<size_t>(k - 5)].Z;
                if (k == 100)
                    z = c.WithNaN ? std::nanf("") : -0.0f;
                AppendFace(mesh, one, z);
                expected.push_back({k, z});
            }
            auto prepared = Prepared(mesh);
            scene.Clear();
            scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
            scene.Transform(IdentityMatrix);
            scene.Render(target);
            ReferenceQuicksort(expected, 0, static_cast<int32_t>(expected.size()) - 1);
            ASSERT_EQ(scene.SortCount, static_cast<int32_t>(expected.size()));
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(scene.SortEntries[i].Index, expected[i].Index)
                    << "distinct " << c.Distinct << ", NaN " << c.WithNaN << ", trial " << trial << ", entry "
                    << i;
        }
    }
}

TEST_F(SceneTest, EqualDepthsTakeTheFullSortOnlyWhereTheyOverlapOnScreen)
{
    // Visible faces at one depth, side by side at the given x offsets (one unit wide, about 29
    // pixels at depth 5), and one face turned away: it is sorted only by the full quicksort.
    struct TCase {
        std::vector<float> Offsets;
        bool FullSort;
    };
    const TCase cases[] = {{{-2.0f, 1.5f}, false},
                           {{-2.5f, -1.2f, 0.1f, 1.4f}, false},
                           {{0.0f, 0.5f}, true},
                           {{-2.5f, 0.0f, 1.0f}, true}};
    for (const TCase& c : cases) {
        TFluxMesh mesh;
        for (const float x : c.Offsets)
            AppendFace(mesh, Triangle({x, 0, 5}, {x, 1, 5}, {x + 1, 0, 5}), 5);
        AppendFace(mesh, Triangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5}), 5);
        auto prepared = Prepared(mesh);
        scene.Clear();
        scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
        scene.Transform(IdentityMatrix);
        scene.Render(target);
        const auto visible = static_cast<int32_t>(c.Offsets.size());
        EXPECT_EQ(scene.SortCount, c.FullSort ? visible + 1 : visible) << "first offset " << c.Offsets[0];
    }
}

TEST_F(SceneTest, DistinctDepthsSortAscendingOverTheVisibleFaces)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<float> offset(-3, 3), depth(2, 50);
    TFluxMesh mesh;
    for (int k = 0; k < 3000; ++k) {
        const float x = offset(random), y = offset(random), z = depth(random);
        // Every third face turned away, so the visible ones are a scattered subset.
        const bool away = k % 3 == 0;
        TFluxMesh one = away ? Triangle({x, y, z}, {x + 1, y, z}, {x, y + 1, z})
                             : Triangle({x, y, z}, {x, y + 1, z}, {x + 1, y, z});
        for (int i = 0; i < 3; ++i) {
            TVector3 v;
            one.Vertices.GetItem(i, v);
            mesh.Vertices.Add(v);
            mesh.Normals.Add({0, 0, -1});
        }
        mesh.Faces.AddFace({{3 * k, 3 * k + 1, 3 * k + 2}, {}});
        mesh.FacePoints.Add({x, y, z});
    }
    auto prepared = Prepared(mesh);
    // A wide view: every face lies within the picture.
    scene.FieldOfView = 3.0f;
    scene.AddMesh(*prepared, IdentityMatrix, 0xFFFFFFFF);
    scene.Transform(IdentityMatrix);
    scene.Render(target);
    ASSERT_EQ(scene.SortCount, 2000) << "only the visible faces need sorting when no depths are equal";
    for (int32_t i = 0; i < scene.SortCount; ++i) {
        const TSortEntry& entry = scene.SortEntries[static_cast<size_t>(i)];
        ASSERT_TRUE(scene.SceneFaces[static_cast<size_t>(entry.Index)].Visible);
        ASSERT_EQ(entry.Z, scene.FacePointBuffer.Items(entry.Index)->z);
        if (i > 0) {
            ASSERT_LT(scene.SortEntries[static_cast<size_t>(i - 1)].Z, entry.Z);
        }
    }
}

TEST_F(SceneTest, FarFacesAreDrawnFirst)
{
    // Two overlapping faces; the nearer one ends on top whichever order they were added in.
    for (const bool nearFirst : {true, false}) {
        TFluxMesh nearFace = FacingTriangle(4, 4, 4), farFace = Triangle({-1, -1, 8}, {-1, 3, 8}, {3, -1, 8});
        auto nearMesh = Prepared(nearFace), farMesh = Prepared(farFace);
        target.Clear(0);
        scene.Clear();
        scene.Lights.Clear();
        if (nearFirst) {
            scene.AddMesh(*nearMesh, IdentityMatrix, 0xFFFFFFFF);
            scene.AddMesh(*farMesh, IdentityMatrix, 0xFFFFFFFF);
        } else {
            scene.AddMesh(*farMesh, IdentityMatrix, 0xFFFFFFFF);
            scene.AddMesh(*nearMesh, IdentityMatrix, 0xFFFFFFFF);
        }
        // A light that reaches only the near face: it ends lit, the far one black.
        scene.Lights.Add({Vector4(0.5f, 0.5f, -0.5f), {0, 0}, 8.0f, 0x00FFFFFF, 0});
        scene.Transform(IdentityMatrix);
        scene.Render(target);
        // Inside both faces, near the eye's axis.
        const int x = static_cast<int>(80 + 1.792591 * 80 * 0.2 / 4),
                  y = static_cast<int>(50 - 1.792591 * 50 * 0.2 / 4);
        const uint32_t nearColour = target.GetPixel(x, y);
        EXPECT_NE(nearColour & 0x00FFFFFF, 0u) << "near face on top, near first: " << nearFirst;
    }
}

// The scene runs the widest lanes the processor has: eight where it has AVX2, else four.
TEST_F(SceneTest, EveryLightingLaneWidthGivesTheSameColours)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> place(-40, 40), turn(-3, 3);
    auto box = Prepared(Box(1.5f));
    TFluxScene scalar, four;
    for (int trial = 0; trial < 40; ++trial) {
        TFluxLights lights;
        for (int k = 0; k < 1 + trial % 4; ++k)
            lights.Add({Vector4(place(random), place(random), place(random)),
                        {0, 0},
                        trial % 5 == 0 ? 30.0f : 4000.0f,
                        static_cast<uint32_t>(random()),
                        static_cast<uint32_t>(random())});
        TFluxMatrix view;
        view.LookAt(Vector4(place(random), place(random), -60), ZeroVector4, AxisYVector4);
        for (TFluxScene* s : {&scene, &scalar, &four}) {
            s->Clear();
            s->Lights = lights;
        }
        std::mt19937 placement(static_cast<uint32_t>(trial));
        for (int b = 0; b < 25; ++b) {
            TFluxMatrix world;
            world.RotateX(turn(placement));
            world.RotateY(turn(placement));
            // Now and then a box shrunk to nothing: its normals have no length.
            const float size = b % 7 == 0 ? 0.0f : 1.0f;
            world.Scale(size, size, size);
            world.Multiply(MatTranslate({place(placement) / 2, place(placement) / 2, place(placement) / 2}));
            const auto colour = static_cast<uint32_t>(placement());
            for (TFluxScene* s : {&scene, &scalar, &four})
                s->AddMesh(*box, *world.Matrix, colour);
        }
        scene.Transform(*view.Matrix);
        TFluxSceneLanes::Transform(four, *view.Matrix, 4);
        TFluxSceneLanes::Transform(scalar, *view.Matrix, 1);
        for (const TFluxScene* lanes : {&scene, &four}) {
            ASSERT_EQ(lanes->VertexCount, scalar.VertexCount);
            for (int32_t i = 0; i < scalar.VertexCount; ++i)
                ASSERT_EQ(lanes->VertexColors[static_cast<size_t>(i)],
                          scalar.VertexColors[static_cast<size_t>(i)])
                    << "trial " << trial << ", vertex " << i << ", lanes " << (lanes == &four ? 4 : 8);
        }
    }
}

// Boxes all around the eye, some reaching depth 1 or behind it, some shrunk to nothing, one
// with NaN corners: the faces culled four or eight at a time are those culled one at a time.
TEST_F(SceneTest, EveryCullingWidthKeepsTheSameFaces)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> place(-12, 12), turn(-3, 3);
    auto box = Prepared(Box(1.5f));
    TFluxScene plain, four;
    for (int trial = 0; trial < 20; ++trial) {
        for (TFluxScene* s : {&scene, &plain, &four})
            s->Clear();
        for (int b = 0; b < 40; ++b) {
            TFluxMatrix world;
            world.RotateX(turn(random));
            world.RotateY(turn(random));
            const float size = b % 9 == 0 ? 0.0f : 1.0f;
            world.Scale(size, size, size);
            const float x = b == 17 ? std::nanf("") : place(random);
            world.Multiply(MatTranslate({x, place(random), place(random)}));
            for (TFluxScene* s : {&scene, &plain, &four})
                s->AddMesh(*box, *world.Matrix, 0x00FFFFFF);
        }
        TFluxMatrix view;
        view.LookAt(Vector4(0, 0, -4), ZeroVector4, AxisYVector4);
        scene.Transform(*view.Matrix);
        TFluxSceneLanes::Transform(four, *view.Matrix, 4);
        TFluxSceneLanes::Transform(plain, *view.Matrix, 1);
        int32_t visible = 0;
        for (int32_t i = 0; i < scene.FaceCount; ++i) {
            const auto k = static_cast<size_t>(i);
            ASSERT_EQ(scene.SceneFaces[k].Visible, plain.SceneFaces[k].Visible)
                << "trial " << trial << ", face " << i;
            ASSERT_EQ(four.SceneFaces[k].Visible, plain.SceneFaces[k].Visible)
                << "four lanes, trial " << trial << ", face " << i;
            visible += scene.SceneFaces[k].Visible;
        }
        EXPECT_GT(visible, 0);
        EXPECT_LT(visible, scene.FaceCount);
    }
}

// Wild geometry may land anywhere on screen, but never outside the clip rectangle.
TEST_F(SceneTest, DamagedMeshesRenderOnlyInsideTheClipRectangle)
{
    std::mt19937 random(5);
    TMemoryStream good = Record(Box(1));
    TFluxMeshes4 meshes;
    TFluxMatrix view;
    view.LookAt(Vector4(0, 0, -3), ZeroVector4, AxisYVector4);
    scene.Lights.Add(WhiteLight(Vector4(1, 1, -3)));
    scene.ClipRect = {20, 10, 140, 90};
    constexpr TPixel background = 0x12345678;
    target.Clear(background);
    int32_t drawn = 0;
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<uint8_t> bytes(good.Memory(), good.Memory() + good.Size());
        for (int k = 0; k < 6; ++k) {
            // Float bytes only: the counts and indices stay readable, the geometry goes wild.
            const size_t at = 4 + random() % (bytes.size() - 400);
            bytes[at] = static_cast<uint8_t>(random());
        }
        TMemoryStream s;
        s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        const int32_t index = meshes.AddFromStream(s);
        if (index < 0)
            continue;
        scene.Clear();
        scene.AddMesh(*meshes.Item(index), IdentityMatrix, static_cast<uint32_t>(random()));
        scene.Transform(*view.Matrix);
        scene.Render(target);
        for (int32_t y = 0; y < target.Height; ++y)
            for (int32_t x = 0; x < target.Width; ++x) {
                const bool inside = x >= 20 && x < 140 && y >= 10 && y < 90;
                if (!inside)
                    ASSERT_EQ(target.GetPixel(x, y), background)
                        << "trial " << trial << " at " << x << "," << y;
                else if (target.GetPixel(x, y) != background)
                    ++drawn;
            }
    }
    EXPECT_GT(drawn, 0) << "the damaged boxes draw at all";
}

}  // namespace
