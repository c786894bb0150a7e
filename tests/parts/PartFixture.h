// What a part needs around it: the render surface, the scene the parts draw with, the meshes
// of the built archive in their slots, and a music position the test drives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/Dynamic_Bass.h"
#include "common/ShowStage.h"
#include "content/TalvexDb.h"
#include "scripts/DemoScripts.h"
#include "streams/MemoryStreams.h"

class TPartFixture : public testing::Test {
protected:
    void SetUp() override
    {
        TTXDb archive;
        archive.SetFileName(std::string(std::getenv("TARVO_OUT")) + "/tarvo");
        archive.OpenMode = omOpenExisting;
        for (auto [key, slot] : {std::pair{"chamfer1.mesh", &MeshChamfer1},
                                 {"lightknot100.mesh", &MeshLightKnot100},
                                 {"mediumknot100.mesh", &MeshMediumKnot100}}) {
            TMemoryStream stream;
            ASSERT_TRUE(archive.ReadStream(key, stream, TXDbAnyRecordSize)) << key;
            stream.Seek(0);
            const int32_t index = MeshList.AddFromStream(stream);
            ASSERT_GE(index, 0) << key;
            Stage.Set(*slot, index);
        }
        SetPosition(0);
    }

    void TearDown() override { Root.RemoveAll(); }

    void SetPosition(float position) { Stage.SetMusicPosition(position); }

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

    TShowStage Stage;
    TSystemSurface& Render = Stage.BindRenderSurface();
    TFluxScene& Scene = Stage.Bind(PhysicsScene, MakePhysicsScene());
    TFluxMeshes4& MeshList = Stage.Bind(Meshes);
    TScriptObject Root{nullptr};
};
