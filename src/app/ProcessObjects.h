// TProcessObjects: the process-wide objects of a show, owned here and bound to their references
// in globals/Globals.h; created in their fixed order by the member order below and destroyed in
// the reverse order, the content slots cleared last.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Consoles.h"
#include "app/Main.h"
#include "content/TalvexAuth.h"
#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "physics/TalvexPhysics.h"
#include "platform/Clocks.h"
#include "platform/TerminalDevices.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "scripts/DemoScripts.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

class TProcessObjects {
public:
    TProcessObjects(std::unique_ptr<TTerminalDevice> terminal, TClock& clock, int32_t audioDevice);
    ~TProcessObjects() { ClearContentSlots(); }
    TProcessObjects(const TProcessObjects&) = delete;
    TProcessObjects& operator=(const TProcessObjects&) = delete;

private:
    static void ClearContentSlots();

    TOwnedBinding<TConsole> FConsole;
    TOwnedBinding<TTalvexAuth> FAuthProvider{AuthProvider};
    TOwnedBinding<TAsciiDevice> FAsciiDevice{AsciiDevice};
    TOwnedBinding<TSystemSurfaces> FSurfaces{Surfaces};
    TOwnedBinding<TTalvexFonts> FFonts{Fonts};
    TOwnedBinding<TFluxMeshes4> FMeshes{Meshes};
    TOwnedBinding<TFluxMatrix> FSharedMatrix{SharedMatrix};
    TOwnedBinding<TNewtonObjects> FNewtonObjects{NewtonObjects};
    TOwnedBinding<TSystemSurface> FPhysicsSurface{PhysicsSurface, MakeRenderSizedSurface()};
    TOwnedBinding<TFluxScene> FPhysicsScene{PhysicsScene, MakePhysicsScene()};
    TOwnedBinding<TFluxMatrix> FPhysicsCamera{PhysicsCamera};
    TOwnedBinding<TScriptObject> FScriptRoot{ScriptRoot, std::make_unique<TScriptObject>(nullptr)};
    TOwnedBinding<TDemoMain> FDemoMain;
};
