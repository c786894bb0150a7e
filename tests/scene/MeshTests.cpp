// The mesh record reader and the prepared meshes: every way a record can be damaged is
// refused without a trace in the list, and a good record arrives unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "SceneFixtures.h"

namespace {

using namespace fixtures;

// Builds mesh records in memory, damages them at the byte level and feeds them to
// TFluxMeshes4::AddFromStream. FullMesh supplies a valid mesh, RecordBytes turns a mesh into
// editable bytes, and BytesOf wraps the bytes in a stream rewound to its start, so that reading
// begins at the first count. A refused record has to return -1 and leave Count as it was; an
// accepted one returns its index in the list.
TMemoryStream BytesOf(const std::vector<uint8_t>& bytes)
{
    TMemoryStream s;
    s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.Seek(0);
    return s;
}

// The stream is held in a local so that the pointers from Memory() stay valid while the vector
// copies the range between them.
std::vector<uint8_t> RecordBytes(const TFluxMesh& mesh)
{
    TMemoryStream s = Record(mesh);
    return {s.Memory(), s.Memory() + s.Size()};
}

// Triangle leaves Points and Vectors empty; one entry in each makes all six sections hold data, so
// cuts and patched counts fall on real content.
TFluxMesh FullMesh()
{
    TFluxMesh mesh = Triangle({0, 0, 5}, {0, 1, 5}, {1, 0, 5});
    mesh.Points.Add({0.25f, 0.75f});
    mesh.Vectors.Add({1, 2, 3});
    return mesh;
}

// 24 zero bytes are six 32-bit counts of zero, the shortest complete record.
TEST(MeshRecord, EmptySectionsGiveAnEmptyMesh)
{
    const std::vector<uint8_t> zeros(24, 0);
    TMemoryStream s = BytesOf(zeros);
    TFluxMeshes4 meshes;
    EXPECT_EQ(meshes.AddFromStream(s), 0);
    const TFluxMesh4* mesh = meshes.Item(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Vertices.Count, 0);
    EXPECT_EQ(mesh->Faces.Count(), 0);
    EXPECT_EQ(meshes.Item(-1), nullptr);
    EXPECT_EQ(meshes.Item(1), nullptr);
}

TEST(MeshRecord, AssignWidensWithWOneAndKeepsExtra)
{
    std::vector<uint8_t> bytes = RecordBytes(FullMesh());
    bytes.push_back(0xEE);  // anything after the faces is ignored
    TMemoryStream s = BytesOf(bytes);
    TFluxMeshes4 meshes;
    // Takes index 0, so the loaded record must land at 1.
    meshes.AddNew();
    ASSERT_EQ(meshes.AddFromStream(s), 1) << "indices follow load order";
    const TFluxMesh4& mesh = *meshes.Item(1);
    ASSERT_EQ(mesh.Vertices.Count, 3);
    for (const TVectors4* list : {&mesh.Vertices, &mesh.Normals, &mesh.Vectors, &mesh.FacePoints})
        for (int32_t i = 0; i < list->Count; ++i)
            EXPECT_EQ(list->Items(i)->w, 1.0f);
    EXPECT_EQ(mesh.Vertices.Items(2)->x, 1);
    EXPECT_EQ(mesh.Normals.Items(0)->z, -1);
    EXPECT_EQ(mesh.Vectors.Items(0)->z, 3);
    ASSERT_EQ(mesh.Points.Count, 1);
    EXPECT_EQ(mesh.Points.Items(0)->y, 0.75f);
    TMeshFace face;
    mesh.Faces.GetFace(0, face);
    EXPECT_EQ(face.Indices[2], 2);
    EXPECT_EQ(face.Extra[0], 7);
    EXPECT_EQ(face.Extra[2], 9);
}

TEST(MeshRecord, EveryCutIsRefusedAndLeavesTheListUnchanged)
{
    const std::vector<uint8_t> bytes = RecordBytes(FullMesh());
    TFluxMeshes4 meshes;
    // Stops one byte short of the full record. All the cuts share one list, so an entry left
    // behind by any of them shows in the final Count.
    for (size_t length = 0; length < bytes.size(); ++length) {
        TMemoryStream s = BytesOf({bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)});
        ASSERT_EQ(meshes.AddFromStream(s), -1) << "cut after " << length << " bytes";
    }
    EXPECT_EQ(meshes.Count(), 0);
}

TEST(MeshRecord, BadCountsAndIndicesAreRefused)
{
    const std::vector<uint8_t> good = RecordBytes(FullMesh());
    // Offsets of the six counts in the record of FullMesh.
    const size_t counts[6] = {0, 4 + 36, 80, 92, 108, 124};
    // Each section is a 4-byte count and its items: 3 vertices end at 4 + 36 = 40, 3 normals at
    // 80, one point at 92, one vector at 108, one face point at 124. The face's corners follow its
    // count, so the third lies at 124 + 4 + 8 = 136, where 3 is the first index past vertices 0 to
    // 2.
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"negative vertex count", counts[0], -1},
        {"negative normal count", counts[1], -3},
        {"negative point count", counts[2], -1},
        {"negative vector count", counts[3], INT32_MIN},
        {"negative face point count", counts[4], -1},
        {"negative face count", counts[5], -1},
        {"huge vertex count", counts[0], INT32_MAX},
        {"huge face count", counts[5], 0x10000000},
        {"corner index past the vertices", counts[5] + 4 + 8, 3},
        {"negative corner index", counts[5] + 4, -1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        TMemoryStream s = BytesOf(bytes);
        TFluxMeshes4 meshes;
        EXPECT_EQ(meshes.AddFromStream(s), -1) << c.name;
        EXPECT_EQ(meshes.Count(), 0) << c.name;
    }
    // The last offset depends on the size of every section before it, so reading one face there
    // confirms the layout.
    std::vector<uint8_t> check = good;
    int32_t faceCount;
    std::memcpy(&faceCount, check.data() + counts[5], 4);
    ASSERT_EQ(faceCount, 1) << "the offsets above match the record";

    // Counts that each read fine but do not match up one to one.
    TFluxMesh fewerNormals = FullMesh();
    // Leaves three vertices with no normals; the other mesh has one face with no face point.
    fewerNormals.Normals.Clear();
    TFluxMesh noFacePoint = FullMesh();
    noFacePoint.FacePoints.Clear();
    for (const TFluxMesh* mesh : {&fewerNormals, &noFacePoint}) {
        TMemoryStream s = Record(*mesh);
        TFluxMeshes4 meshes;
        EXPECT_EQ(meshes.AddFromStream(s), -1);
    }
}

TEST(MeshRecord, RandomBytesNeverCrash)
{
    // The fixed seed repeats the same damage on every run.
    std::mt19937 random(11);
    const std::vector<uint8_t> good = RecordBytes(Box(1));
    TFluxMeshes4 meshes;
    int accepted = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        TMemoryStream s = BytesOf(bytes);
        const int32_t index = meshes.AddFromStream(s);
        if (index >= 0) {
            ++accepted;
            // An accepted record must be the newest entry, and the closing Count check shows that
            // refused ones added nothing.
            EXPECT_EQ(index, meshes.Count() - 1);
        }
    }
    EXPECT_EQ(meshes.Count(), accepted);
}

}  // namespace
