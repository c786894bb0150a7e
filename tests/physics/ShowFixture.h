// The process-wide objects the boxes and the wall parts work with, made for one test and put
// back afterwards: a world with its floor, the object list, the physics scene, camera and
// surfaces, and the generated unit chamfered box as the only mesh.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/Globals.h"
#include "audio/Dynamic_Bass.h"
#include "builder/MeshBuilder.h"
#include "content/MemoryStreams.h"
#include "math/FluxMatrix.h"
#include "physics/PhysObjects.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "surfaces/SystemSurfaces.h"

class ShowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        TMemoryStream record;
        const std::vector<uint8_t> bytes = MakeMeshRecord(MakeChamferBox(0.1));
        record.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
        MeshChamfer1 = OwnMeshes.AddFromStream(record);
        ASSERT_GE(MeshChamfer1, 0);
        OwnPhysicsSurface.SetSize(160, 100);
        OwnRenderSurface.SetSize(160, 100);
        OwnPhysicsScene->AspectFactor = 0.875f;
        Meshes = &OwnMeshes;
        SharedMatrix = &OwnSharedMatrix;
        NewtonObjects = &OwnObjects;
        PhysicsSurface = &OwnPhysicsSurface;
        PhysicsScene = OwnPhysicsScene.get();
        PhysicsCamera = &OwnPhysicsCamera;
        RenderSurface = &OwnRenderSurface;
        MusicPosition.store(0);
        Random.seed(1);
        CreatePhysicsWorld(Vector3(200, 200, 200));
        TDemoBox* floor = OwnObjects.Create<TDemoBox>(Vector3(400, 1, 400));
        floor->SetPosition(Vector3(0, -1, 0));
        floor->Color = 0;
    }

    void TearDown() override
    {
        OwnObjects.FreeAll();
        DestroyPhysicsWorld();
        Meshes = nullptr;
        SharedMatrix = nullptr;
        NewtonObjects = nullptr;
        PhysicsSurface = nullptr;
        PhysicsScene = nullptr;
        PhysicsCamera = nullptr;
        RenderSurface = nullptr;
        MeshChamfer1 = -1;
        MusicPosition.store(0);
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
        for (const TNewtonCustomObject* o = OwnObjects.First; o; o = o->Next)
            ++n;
        return n;
    }

    TFluxMeshes4 OwnMeshes;
    TFluxMatrix OwnSharedMatrix;
    TNewtonObjects OwnObjects;
    TSystemSurface OwnPhysicsSurface;
    TSystemSurface OwnRenderSurface;
    std::unique_ptr<TFluxScene> OwnPhysicsScene = std::make_unique<TFluxScene>();
    TFluxMatrix OwnPhysicsCamera;
};
