// What a part needs around it: the render surface, the meshes of the built archive in their
// slots, and a music position the test drives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/Globals.h"
#include "audio/Dynamic_Bass.h"
#include "content/MemoryStreams.h"
#include "content/TalvexDb.h"
#include "scene/FluxMeshes4.h"
#include "scripts/DemoScripts.h"
#include "surfaces/SystemSurfaces.h"

class TShowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Render.SetSize(160, 100);
        RenderSurface = &Render;
        Meshes = &MeshList;
        TTXDb archive;
        archive.SetFileName(std::string(std::getenv("TARVO_OUT")) + "/tarvo");
        archive.OpenMode = omOpenExisting;
        for (auto [key, slot] : {std::pair{"chamfer1.mesh", &MeshChamfer1},
                                 {"lightknot100.mesh", &MeshLightKnot100},
                                 {"mediumknot100.mesh", &MeshMediumKnot100}}) {
            TMemoryStream stream;
            ASSERT_TRUE(archive.ReadStream(key, stream, TXDbAnyRecordSize)) << key;
            stream.Seek(0);
            *slot = MeshList.AddFromStream(stream);
            ASSERT_GE(*slot, 0) << key;
        }
        SetPosition(0);
    }

    void TearDown() override
    {
        Root.RemoveAll();
        RenderSurface = nullptr;
        Meshes = nullptr;
        MeshChamfer1 = MeshLightKnot100 = MeshMediumKnot100 = -1;
        SetPosition(0);
    }

    static void SetPosition(float position) { MusicPosition.store(position); }

    // Ticks the tree at a fixed position.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Root.UpdateTree();
    }

    // Pixels of the render surface whose colour passes the test.
    template <typename Test>
    int CountPixels(Test test) const
    {
        int n = 0;
        for (int y = 0; y < Render.Height; ++y)
            for (int x = 0; x < Render.Width; ++x)
                n += test(Render.GetPixel(x, y)) ? 1 : 0;
        return n;
    }

    static int Red(TPixel p) { return p >> 16 & 255; }
    static int Green(TPixel p) { return p >> 8 & 255; }
    static int Blue(TPixel p) { return p & 255; }
    static bool Lit(TPixel p) { return (p & 0x00FFFFFF) != 0; }

    TSystemSurface Render;
    TFluxMeshes4 MeshList;
    TScriptObject Root{nullptr};
};
