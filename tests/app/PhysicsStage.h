// The physics objects the controller builds its world and floor in, made before it and
// pointed at by the globals for its whole life.
#pragma once

#include "app/Globals.h"
#include "math/FluxMatrix.h"
#include "physics/TalvexPhysics.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"

struct TPhysicsStage {
    TNewtonObjects Bodies;
    TFluxScene Scene;
    TFluxMatrix Camera;
    TFluxMatrix Shared;
    TFluxMeshes4 MeshList;

    TPhysicsStage()
    {
        NewtonObjects = &Bodies;
        PhysicsScene = &Scene;
        PhysicsCamera = &Camera;
        SharedMatrix = &Shared;
        if (Meshes == nullptr)
            Meshes = &MeshList;
    }
    ~TPhysicsStage()
    {
        NewtonObjects = nullptr;
        PhysicsScene = nullptr;
        PhysicsCamera = nullptr;
        SharedMatrix = nullptr;
        if (Meshes == &MeshList)
            Meshes = nullptr;
    }
};
