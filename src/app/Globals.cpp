/*
 * Starts the process-wide pointers at null and the content slots at -1, until TProcessObjects
 * binds the objects and LoadContent fills the slots.
 */
#include "app/Globals.h"

TConsole* Console = nullptr;
TTalvexAuth* AuthProvider = nullptr;
TAsciiDevice* AsciiDevice = nullptr;
TSystemSurfaces* Surfaces = nullptr;
TTalvexFonts* Fonts = nullptr;
TFluxMeshes4* Meshes = nullptr;
TFluxMatrix* SharedMatrix = nullptr;
TNewtonObjects* NewtonObjects = nullptr;
TSystemSurface* PhysicsSurface = nullptr;
TFluxScene* PhysicsScene = nullptr;
TFluxMatrix* PhysicsCamera = nullptr;
TScriptObject* ScriptRoot = nullptr;
TDemoMain* DemoMain = nullptr;

int32_t RenderSurfaceIndex = -1;
// Borrowed pointers: the item of Surfaces at RenderSurfaceIndex, and below it the surface
// AsciiDevice owns.
TSystemSurface* RenderSurface = nullptr;
TSystemSurface* ConverterSurface = nullptr;
int32_t FontTahoma = -1;
int32_t FontDiskus = -1;
int32_t FontBenguiat = -1;
int32_t FontSmaller = -1;
int32_t ImageChaos = -1;
int32_t ImageHell = -1;
int32_t MeshSphere50 = -1;
int32_t MeshLightKnot100 = -1;
int32_t MeshMediumKnot100 = -1;
int32_t MeshChamfer1 = -1;
int32_t MeshBox1 = -1;
int32_t MeshWormhole = -1;

// Default-constructed, it gives the same sequence every run until RunShow seeds it.
std::mt19937 Random;
