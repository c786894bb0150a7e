// The process-wide objects and content slots. The entry routine creates the objects in
// their fixed order, binds these references to them and destroys them in reverse order;
// tests and tools bind them to instances of their own. Everything here is read on the
// program thread only. The references are inline variables, so every library that reads
// them links without the program's entry routine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>

class TConsole;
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
class TTalvexAuth;
struct TNewtonWorld;

inline TConsole* Console = nullptr;
inline TAsciiDevice* AsciiDevice = nullptr;
inline TSystemSurfaces* Surfaces = nullptr;
inline TTalvexFonts* Fonts = nullptr;
inline TFluxMeshes4* Meshes = nullptr;
inline TFluxMatrix* SharedMatrix = nullptr;
inline TNewtonObjects* NewtonObjects = nullptr;
inline TSystemSurface* PhysicsSurface = nullptr;
inline TFluxScene* PhysicsScene = nullptr;
inline TFluxMatrix* PhysicsCamera = nullptr;
inline TScriptObject* ScriptRoot = nullptr;
inline TDemoMain* DemoMain = nullptr;

// The key provider the archive reader asks for enciphered records.
inline TTalvexAuth* AuthProvider = nullptr;
// The physics world the boxes live in; null while none exists.
inline TNewtonWorld* NewtonWorld = nullptr;
// The music module playing the show (an HMUSIC of the audio layer; 0 while none), and its
// position in orders: order + row / 64, written from the audio thread by the row callback with
// one relaxed store, read by everything else; 0 until the first row is reported.
inline uint32_t MusicHandle = 0;
inline std::atomic<float> MusicPosition{0.0f};
// Where the script creation functions create their scripts; not owned. The titles part points
// it at its private container before it creates titles.
inline TScriptObject* ScriptTarget = nullptr;

// Content slots: indices into Surfaces, Fonts and Meshes, -1 while not loaded.
inline int32_t RenderSurfaceIndex = -1;
inline TSystemSurface* RenderSurface = nullptr;
inline TSystemSurface* ConverterSurface = nullptr;
inline int32_t FontTahoma = -1;
inline int32_t FontDiskus = -1;
inline int32_t FontBenguiat = -1;
inline int32_t FontSmaller = -1;
inline int32_t ImageChaos = -1;
inline int32_t ImageHell = -1;
inline int32_t MeshSphere50 = -1;
inline int32_t MeshLightKnot100 = -1;
inline int32_t MeshMediumKnot100 = -1;
inline int32_t MeshChamfer1 = -1;
inline int32_t MeshBox1 = -1;
inline int32_t MeshWormhole = -1;

// The program's one pseudo-random generator, seeded once from the clock before any part runs.
inline std::mt19937 Random;

// Binds one process-wide reference (an object or a content slot) to a value for the binding's
// life and puts back what it held before: whoever binds a reference unbinds it, in reverse
// order, and a reference never outlives the object it points at.
template <typename T>
class TGlobalBinding {
public:
    TGlobalBinding(T& reference, T value) : Reference(reference), Previous(reference) { Reference = value; }
    ~TGlobalBinding() { Reference = Previous; }
    TGlobalBinding(const TGlobalBinding&) = delete;
    TGlobalBinding& operator=(const TGlobalBinding&) = delete;

private:
    T& Reference;
    T Previous;
};

// An object that a reference is bound to for as long as it lives. The binding is the later
// member, so it goes first and the reference never points at a freed object.
template <typename T>
class TOwnedBinding {
public:
    TOwnedBinding(T*& reference, std::unique_ptr<T> object)
        : Object(std::move(object)), Binding(reference, Object.get())
    {
    }
    explicit TOwnedBinding(T*& reference) : TOwnedBinding(reference, std::make_unique<T>()) {}

    T* operator->() const { return Object.get(); }
    T& operator*() const { return *Object; }

private:
    std::unique_ptr<T> Object;
    TGlobalBinding<T*> Binding;
};
