/*
 * Sizes and configures new objects from the header's constants; the two makers pass ownership to
 * the caller, while the floor is created through the list passed in.
 */
#include "app/ShowSettings.h"

#include "physics/PhysObjects.h"
#include "scene/FluxScene.h"
#include "surfaces/SystemSurfaces.h"

std::unique_ptr<TSystemSurface> MakeRenderSizedSurface()
{
    auto surface = std::make_unique<TSystemSurface>();
    surface->SetSize(RenderWidth, RenderHeight);
    return surface;
}

std::unique_ptr<TFluxScene> MakePhysicsScene()
{
    auto scene = std::make_unique<TFluxScene>();
    scene->AspectFactor = SceneAspectFactor;
    return scene;
}

void AddFloor(TNewtonObjects& objects)
{
    // The pointer serves only to place and colour the floor here; the caller gets no handle to it.
    TDemoBox* floor = objects.Create<TDemoBox>(Vector3(400, 1, 400));
    floor->SetPosition(Vector3(0, -1, 0));
    floor->Color = 0;
}
