/*
 * Creates the console and the demo main from the constructor's arguments, and resets the global
 * content slots when the owner is destroyed.
 */
#include "app/ProcessObjects.h"

#include "app/ShowSettings.h"

namespace {

std::unique_ptr<TConsole> MakeConsole(std::unique_ptr<TTerminalDevice> terminal)
{
    // A null terminal selects TConsole's default constructor.
    return terminal ? std::make_unique<TConsole>(std::move(terminal)) : std::make_unique<TConsole>();
}

}  // namespace

TProcessObjects::TProcessObjects(std::unique_ptr<TTerminalDevice> terminal, TClock& clock,
                                 int32_t audioDevice)
    : FConsole(Console, MakeConsole(std::move(terminal))),
      FDemoMain(DemoMain, std::make_unique<TDemoMain>(clock, audioDevice))
{
}

void TProcessObjects::ClearContentSlots()
{
    // Index slots take -1, the value LoadMesh returns on failure; surface pointers take null.
    RenderSurfaceIndex = -1;
    RenderSurface = nullptr;
    ConverterSurface = nullptr;
    for (int32_t* slot :
         {&FontTahoma, &FontDiskus, &FontBenguiat, &FontSmaller, &ImageChaos, &ImageHell, &MeshSphere50,
          &MeshLightKnot100, &MeshMediumKnot100, &MeshChamfer1, &MeshBox1, &MeshWormhole})
        *slot = -1;
}
