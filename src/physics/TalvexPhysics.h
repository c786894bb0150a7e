// The physics world and the objects that own its bodies.
//
// One world (NewtonWorld) is stepped once per frame by the measured frame time; the objects
// live in one TNewtonObjects list, are updated once per tick and drawn once per frame. An
// object killed during a tick's update is freed at the end of that update, so it is never
// drawn again.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "globals/Globals.h"
#include "math/Matrices4.h"
#include "math/Vectors3.h"
#include "physics/NewtonImport.h"

class TFluxScene;

// The world spans -size / 2 ... size / 2.
void CreatePhysicsWorld(TVector3 size);
void DestroyPhysicsWorld();
// Advances the world by frameTime milliseconds.
void StepPhysics(float frameTime);

class TNewtonCustomObject;

// A doubly linked list of objects, newest first, that owns them, with an index sorted by Id
// that is rebuilt lazily after insertions and removals.
class TNewtonObjects {
public:
    TNewtonObjects() = default;
    TNewtonObjects(const TNewtonObjects&) = delete;
    TNewtonObjects& operator=(const TNewtonObjects&) = delete;
    virtual ~TNewtonObjects();

    TNewtonCustomObject* First = nullptr;
    std::vector<TNewtonCustomObject*> IdIndex;  // its length is the capacity, in steps of 64
    int32_t IndexCount = 0;
    bool IndexDirty = false;
    int32_t NextId = 0;

    // Creates an object in this list, which owns it from then on.
    template <class T, class... Args>
    T* Create(Args&&... args)
    {
        return std::make_unique<T>(this, std::forward<Args>(args)...).release();
    }

    // Never returns -1.
    virtual int32_t GenerateId();
    virtual void Insert(TNewtonCustomObject* object);
    virtual void Remove(TNewtonCustomObject* object);
    virtual void FreeById(int32_t id);

    int32_t UniqueId();
    TNewtonCustomObject* FindById(int32_t id);
    void FreeAll();
    // Per tick: updates the living objects, then frees those that died.
    void UpdateAll();
    // Per frame: every object puts its shape into the scene.
    void RenderAll(TFluxScene& scene);

private:
    void RebuildIndex();
};

// An object that owns one body of NewtonWorld (which must outlive it) and, with an owner,
// is owned by that list.
class TNewtonCustomObject {
public:
    explicit TNewtonCustomObject(TNewtonObjects* owner);
    TNewtonCustomObject(const TNewtonCustomObject&) = delete;
    TNewtonCustomObject& operator=(const TNewtonCustomObject&) = delete;
    virtual ~TNewtonCustomObject();

    int32_t Id = 0;
    TNewtonCustomObject* Next = nullptr;
    TNewtonCustomObject* Prev = nullptr;
    TNewtonObjects* Owner;
    float Mass = 0;               // 0: static
    uint32_t Color = 0xFFFFFFFF;  // 0: not drawn
    bool Dead = false;
    PNewtonBody Body = nullptr;

    // The principal moments of inertia (Ixx, Iyy, Izz) for a mass.
    virtual TVector3 GetInertia(float mass) const = 0;
    virtual void ApplyForces();
    virtual void Move() {}
    virtual void Draw(TFluxScene&, const TMatrix4&) {}
    virtual void Render(TFluxScene& scene) = 0;
    virtual void Update() { Move(); }

    void SetMass(float mass);
    TMatrix4 GetMatrix() const;
    void SetPosition(TVector3 position);
    void SetVelocity(TVector3 velocity);
    void SetOmega(TVector3 omega);
    void Kill() { Dead = true; }
};

// A box of full extents Size, centred on its body's origin.
class TNewtonCustomBox : public TNewtonCustomObject {
public:
    TNewtonCustomBox(TNewtonObjects* owner, TVector3 size);

    TVector3 Size;

    // A solid box.
    TVector3 GetInertia(float mass) const override;
    // Draws a unit box scaled to Size in its own frame, then placed by the body.
    void Render(TFluxScene& scene) override;
};

// The force callback of every body: the object in its user data applies its forces.
void ApplyForceCallback(PNewtonBody body);
