// The one stage on which tests, benchmarks and tools run pieces of the show outside it. It
// makes stand-ins for the process-wide objects a caller asks for, binds the references of
// app/Globals.h to them, and unbinds and frees them in reverse order when it goes; whatever is
// not asked for stays as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/ShowSettings.h"
#include "content/fonts/EmuFonts.h"
#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "physics/TalvexPhysics.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

class TShowStage {
public:
    TShowStage() = default;
    TShowStage(const TShowStage&) = delete;
    TShowStage& operator=(const TShowStage&) = delete;
    ~TShowStage()
    {
        while (!FEntries.empty())
            FEntries.pop_back();
    }

    // Binds reference to object, which the stage owns, for the stage's life.
    template <typename T>
    T& Bind(T*& reference, std::unique_ptr<T> object)
    {
        auto entry = std::make_unique<TOwned<T>>(reference, std::move(object));
        T& kept = *entry->Object;
        FEntries.push_back(std::move(entry));
        return kept;
    }
    template <typename T>
    T& Bind(T*& reference)
    {
        return Bind(reference, std::make_unique<T>());
    }
    // Holds a reference or content slot at a value that outlives the stage.
    template <typename T>
    void Set(T& reference, T value)
    {
        FEntries.push_back(std::make_unique<TSet<T>>(reference, value));
    }

    // MusicPosition at position; later calls move it, and the stage puts back what it held
    // before the first.
    void SetMusicPosition(float position)
    {
        if (!FMusicPositionKept) {
            FEntries.push_back(std::make_unique<TKeptMusicPosition>());
            FMusicPositionKept = true;
        }
        MusicPosition.store(position);
    }
    // AsciiTable comes back as it is now, whatever the caller fills or loads into it; the copy
    // is returned for comparisons.
    const TAsciiTable& KeepAsciiTable()
    {
        auto entry = std::make_unique<TKeptAsciiTable>();
        const TAsciiTable& kept = *entry->Saved;
        FEntries.push_back(std::move(entry));
        return kept;
    }

    // RenderSurface: a picture of the show's size.
    TSystemSurface& BindRenderSurface() { return Bind(RenderSurface, MakeRenderSizedSurface()); }
    // What the boxes are drawn with: the object list, the physics surface and scene as the
    // show makes them, the camera and the shared matrix. The world and the meshes are not
    // included.
    TNewtonObjects& BindPhysics()
    {
        Bind(PhysicsSurface, MakeRenderSizedSurface());
        Bind(PhysicsScene, MakePhysicsScene());
        Bind(PhysicsCamera);
        Bind(SharedMatrix);
        return Bind(NewtonObjects);
    }

private:
    struct TEntry {
        virtual ~TEntry() = default;
    };
    template <typename T>
    struct TOwned final : TEntry {
        TOwned(T*& reference, std::unique_ptr<T> object) : Object(reference, std::move(object)) {}
        TOwnedBinding<T> Object;
    };
    template <typename T>
    struct TSet final : TEntry {
        TSet(T& reference, T value) : Binding(reference, value) {}
        TGlobalBinding<T> Binding;
    };

    struct TKeptMusicPosition final : TEntry {
        ~TKeptMusicPosition() override { MusicPosition.store(Saved); }
        float Saved = MusicPosition.load();
    };
    struct TKeptAsciiTable final : TEntry {
        ~TKeptAsciiTable() override { AsciiTable = *Saved; }
        std::unique_ptr<TAsciiTable> Saved = std::make_unique<TAsciiTable>(AsciiTable);
    };

    std::vector<std::unique_ptr<TEntry>> FEntries;
    bool FMusicPositionKept = false;
};
