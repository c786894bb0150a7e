// The process-wide objects and content slots. The entry routine creates the objects in
// their fixed order, points these references at them and destroys them in reverse order;
// tests and tools point them at instances of their own. Everything here is read on the
// program thread only.
#pragma once

#include <cstdint>
#include <random>

class TConsole;
class TTalvexAuth;
class TAsciiDevice;
class TSystemSurface;
class TSystemSurfaces;
class TTalvexFonts;
class TFluxMeshes4;
class TFluxMatrix;
class TNewtonObjects;
class TFluxScene;
class TScriptObject;
class TDemoMain;

extern TConsole* Console;
extern TTalvexAuth* AuthProvider;
extern TAsciiDevice* AsciiDevice;
extern TSystemSurfaces* Surfaces;
extern TTalvexFonts* Fonts;
extern TFluxMeshes4* Meshes;
extern TFluxMatrix* SharedMatrix;
extern TNewtonObjects* NewtonObjects;
extern TSystemSurface* PhysicsSurface;
extern TFluxScene* PhysicsScene;
extern TFluxMatrix* PhysicsCamera;
extern TScriptObject* ScriptRoot;
extern TDemoMain* DemoMain;

// Content slots: indices into Surfaces, Fonts and Meshes, -1 while not loaded.
extern int32_t RenderSurfaceIndex;
extern TSystemSurface* RenderSurface;
extern TSystemSurface* ConverterSurface;
extern int32_t FontTahoma;
extern int32_t FontDiskus;
extern int32_t FontBenguiat;
extern int32_t FontSmaller;
extern int32_t ImageChaos;
extern int32_t ImageHell;
extern int32_t MeshSphere50;
extern int32_t MeshLightKnot100;
extern int32_t MeshMediumKnot100;
extern int32_t MeshChamfer1;
extern int32_t MeshBox1;
extern int32_t MeshWormhole;

// The program's one pseudo-random generator, seeded once from the clock before any part runs.
extern std::mt19937 Random;
