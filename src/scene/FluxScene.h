// TFluxScene: turns prepared meshes into a lit, flat-filled picture. Per frame: Clear, any
// number of AddMesh, Transform (view transform, culling, lighting), Render (depth sort,
// projection, drawing far to near). There is no depth buffer; the drawing order is the only
// visibility rule, and the target is not cleared first.
//
// Every store holds at most MaxEntries vertices and faces between two Clear calls. The stores
// grow, in a few doubling steps, to what the largest frame so far needed, so a scene takes the
// memory its meshes use; a frame no larger than an earlier one allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "math/FluxMatrix.h"
#include "scene/FluxLights.h"
#include "scene/TriangleRef.h"

class TFluxMesh4;
class TSystemSurface;

struct TSceneFace {
    int32_t A = 0, B = 0, C = 0;  // corners, indices into the scene's vertex stores
    uint8_t Visible = 0;
};

// A face's rank in the depth sort: the count of faces of lesser depth, and whether another face
// has its depth.
struct TFaceRank {
    int32_t Less = 0;
    bool Tied = false;
};

// A face and its depth, copied from its point in FacePointBuffer when the sort begins.
struct TSortEntry {
    int32_t Index = 0;
    float Z = 0;
};

class TFluxScene {
public:
    static constexpr int32_t MaxEntries = 65536;

    TFluxScene();
    TFluxScene(const TFluxScene&) = delete;
    TFluxScene& operator=(const TFluxScene&) = delete;

    void Clear();
    // Adds the mesh's vertices, normals and faces, placed by world, each vertex with colour as
    // its base colour. False, adding nothing, when the mesh would take the scene beyond
    // MaxEntries vertices or faces, or its normals or face points do not match up one to one.
    // Corner indices are trusted: the mesh reader refuses any that name no vertex.
    bool AddMesh(const TFluxMesh4& mesh, const TMatrix4& world, uint32_t colour);
    // Into view space, drops faces turned away, with a corner at depth 1 or nearer, or wholly
    // beyond one side of the picture (of 8 pixels or more a side), and lights the vertices of the
    // faces that remain.
    void Transform(const TMatrix4& view);
    // Sorts the faces by the depth of their points and draws the visible ones into target,
    // farthest first.
    void Render(TSystemSurface& target);

    // Vector stores, 16-byte aligned, with one slot to spare for the pairwise transform.
    TVectors4 WorldVertices;
    TVectors4 ViewVertices;  // after Render, x and y of the used vertices hold screen positions
    TVectors4 WorldNormals;
    std::vector<uint32_t> VertexColors;  // base colours, lit colours for used vertices
    std::vector<uint8_t> VertexUsed;
    int32_t VertexCount = 0;
    TVectors4 FacePointBuffer;  // world space, then view space
    std::vector<TSortEntry> SortEntries;
    int32_t SortCount = 0;  // entries the last sort filled: every face, or the visible ones
    std::vector<TSceneFace> SceneFaces;
    int32_t FaceCount = 0;
    TFluxMatrix NormalMatrix;
    float FieldOfView = 45.0f;  // half of it is taken as an angle in radians
    float AspectFactor = 1.0f;
    TClipRect ClipRect{0, 0, 160, 100};
    TFluxLights Lights;

private:
    // The plain lighting, for holding it against the vector one: scene/FluxSceneLanes.h.
    friend struct TFluxSceneLanes;
    // Room for this many vertices and faces, their contents kept.
    void Reserve(int32_t vertices, int32_t faces);

    std::vector<TSortEntry> SortScratch;
    std::vector<TFaceRank> FaceRanks;
    std::vector<uint8_t> VertexSides;   // the sides of the picture each vertex lies beyond
    std::vector<int32_t> VisibleFaces;  // indices of the visible faces, ascending
    int32_t VisibleCount = 0;
    std::vector<int32_t> UsedVertices;  // indices of the used vertices, ascending
    std::vector<TFixedCorner> Corners;  // the used vertices' screen positions, placed for the rasterizer
    int32_t UsedCount = 0;

    // The lighting runs lanes of one, four or eight vertices (where the processor has AVX2:
    // WidestLanes); every width gives the same colours.
    static int WidestLanes();
    void TransformWith(const TMatrix4& view, int lanes);
    // Culls the faces first ... first + Lanes::Width - 1, a lane each, and appends the visible
    // ones to VisibleFaces after the first visibleCount; gives the new count.
    template <class Lanes>
    int32_t CullFaces(int32_t first, int32_t visibleCount);
    // Culls the faces in groups of eight from the first, as far as whole groups go; gives the
    // count of visible ones.
    int32_t CullEight();
    void LightVertices(const TVector4& eye, int lanes);
    template <class Lanes>
    void LightWith(const TVector4& eye);
    void LightEight(const TVector4& eye);
    bool SortVisibleFaces();
    bool TiedFacesApart(int32_t first, int32_t count) const;
    bool RankFaces();
    void PlaceByRank(int32_t lo, int32_t hi);
    void QuickSortFaces();
    void Project(const TSystemSurface& target);
};
