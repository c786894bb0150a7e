// The process-wide objects the boxes and the wall parts work with, made for one test and put
// back afterwards: a world with its floor, the object list, the physics scene, camera and
// surfaces, and the generated unit chamfered box as the only mesh.
#pragma once

#include <gtest/gtest.h>

#include "audio/Dynamic_Bass.h"
#include "builder/MeshBuilder.h"
#include "common/ShowStage.h"
#include "physics/PhysObjects.h"
#include "streams/MemoryStreams.h"

class TPhysicsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        TMemoryStream record;
        const std::vector<uint8_t> bytes = MakeMeshRecord(MakeChamferBox(0.1));
        record.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        const int32_t chamfer = Stage.Bind(Meshes).AddFromStream(record);
        ASSERT_GE(chamfer, 0);
        Stage.Set(MeshChamfer1, chamfer);
        Stage.BindRenderSurface();
        Stage.SetMusicPosition(0);
        Random.seed(1);
        CreatePhysicsWorld(Vector3(200, 200, 200));
        AddFloor(Objects);
    }

    void TearDown() override
    {
        Objects.FreeAll();
        DestroyPhysicsWorld();
    }

    // The controller's per-frame drawing of every box into PhysicsSurface.
    void RenderPhysics()
    {
        PhysicsSurface->Clear(0);
        PhysicsScene->Clear();
        NewtonObjects->RenderAll(*PhysicsScene);
        PhysicsScene->Transform(*PhysicsCamera->Matrix);
        PhysicsScene->Render(*PhysicsSurface);
    }

    int32_t ObjectCount() const
    {
        int32_t n = 0;
        for (const TNewtonCustomObject* o = Objects.First; o; o = o->Next)
            ++n;
        return n;
    }

    TShowStage Stage;
    TNewtonObjects& Objects = Stage.BindPhysics();
};
