/*
 * Ties a list of drawable objects to the bodies of the one global world. The world must exist
 * before a box is constructed and until the last one is freed, since constructors and destructors
 * both use NewtonWorld. StepPhysics moves the bodies and calls back into ApplyForces for gravity;
 * UpdateAll runs the objects' own logic and frees the dead; RenderAll reads the poses back for
 * drawing.
 */
#include "physics/TalvexPhysics.h"

#include <algorithm>

void CreatePhysicsWorld(TVector3 size)
{
    NewtonWorld = NewtonCreate();
    const TVector3 half = Vector3Scale(size, 0.5f);
    const float minPoint[3] = {-half.x, -half.y, -half.z};
    const float maxPoint[3] = {half.x, half.y, half.z};
    NewtonSetWorldSize(NewtonWorld, minPoint, maxPoint);
    NewtonSetPlatformArchitecture(NewtonWorld, 2);
}

void DestroyPhysicsWorld()
{
    NewtonDestroy(NewtonWorld);
    NewtonWorld = nullptr;
}

void StepPhysics(float frameTime)
{
    NewtonUpdate(NewtonWorld, static_cast<float>(static_cast<double>(frameTime) / 1000.0));
}

namespace {

// The destructor unlinks the object from its list, so a caller walking the list must read Next
// before calling this.
void Free(TNewtonCustomObject* object) { std::unique_ptr<TNewtonCustomObject> owned(object); }

}  // namespace

// ---- TNewtonObjects

TNewtonObjects::~TNewtonObjects() { FreeAll(); }

int32_t TNewtonObjects::GenerateId()
{
    // -1 is skipped: after 2147483647 the counter goes on at -2147483648, climbs to -2 and then
    // restarts at 0.
    if (NextId == -1)
        NextId = 0;
    const int32_t id = NextId;
    // The counter wraps around through the negative values rather than overflowing.
    NextId = static_cast<int32_t>(static_cast<uint32_t>(NextId) + 1u);
    return id;
}

void TNewtonObjects::Insert(TNewtonCustomObject* object)
{
    IndexDirty = true;
    object->Prev = nullptr;
    object->Next = First;
    if (First)
        First->Prev = object;
    First = object;
}

void TNewtonObjects::Remove(TNewtonCustomObject* object)
{
    // Moves only the head. The destructor joins the neighbours afterwards, so this must run while
    // object->Next is still set.
    if (object == First)
        First = object->Next;
    IndexDirty = true;
}

void TNewtonObjects::FreeById(int32_t id)
{
    if (TNewtonCustomObject* object = FindById(id))
        Free(object);
}

int32_t TNewtonObjects::UniqueId()
{
    // Once the counter has wrapped, a long-lived object may still hold the next id, hence the
    // lookup.
    int32_t id = GenerateId();
    // Every value but -1 can be generated: 2^32 - 2 further tries visit them all.
    for (uint32_t tries = 0; tries < 0xFFFFFFFEu && FindById(id); ++tries)
        id = GenerateId();
    return id;
}

void TNewtonObjects::RebuildIndex()
{
    int32_t count = 0;
    for (TNewtonCustomObject* o = First; o; o = o->Next)
        ++count;
    // Rounds up to a multiple of 64, so 65 objects give 128 slots. The vector never shrinks; slots
    // from IndexCount on may hold pointers to freed objects and must not be read.
    if (IdIndex.size() < static_cast<size_t>(count))
        IdIndex.resize((static_cast<size_t>(count) + 63) / 64 * 64);
    IndexCount = 0;
    for (TNewtonCustomObject* o = First; o; o = o->Next)
        IdIndex[static_cast<size_t>(IndexCount++)] = o;
    std::sort(IdIndex.begin(), IdIndex.begin() + IndexCount,
              [](const TNewtonCustomObject* a, const TNewtonCustomObject* b) { return a->Id < b->Id; });
    IndexDirty = false;
}

TNewtonCustomObject* TNewtonObjects::FindById(int32_t id)
{
    if (IndexDirty)
        RebuildIndex();
    const auto end = IdIndex.begin() + IndexCount;
    const auto it = std::lower_bound(
        IdIndex.begin(), end, id, [](const TNewtonCustomObject* o, int32_t value) { return o->Id < value; });
    return it != end && (*it)->Id == id ? *it : nullptr;
}

void TNewtonObjects::FreeAll()
{
    TNewtonCustomObject* object = First;
    while (object) {
        TNewtonCustomObject* next = object->Next;
        Free(object);
        object = next;
    }
    First = nullptr;
}

void TNewtonObjects::UpdateAll()
{
    // Kill only sets a flag, so an object can die inside its own Update without breaking this
    // walk. Objects created meanwhile go in at the head, behind the walk, and get their first
    // Update next tick.
    for (TNewtonCustomObject* o = First; o; o = o->Next)
        if (!o->Dead)
            o->Update();
    TNewtonCustomObject* object = First;
    while (object) {
        TNewtonCustomObject* next = object->Next;
        if (object->Dead)
            Free(object);
        object = next;
    }
}

void TNewtonObjects::RenderAll(TFluxScene& scene)
{
    for (TNewtonCustomObject* o = First; o; o = o->Next)
        o->Render(scene);
}

// ---- TNewtonCustomObject

TNewtonCustomObject::TNewtonCustomObject(TNewtonObjects* owner) : Owner(owner)
{
    if (Owner) {
        // The id is chosen before the object is listed; otherwise the lookup could find this
        // object itself under its initial Id of 0.
        Id = Owner->UniqueId();
        Owner->Insert(this);
    }
}

TNewtonCustomObject::~TNewtonCustomObject()
{
    if (Body) {
        NewtonDestroyBody(NewtonWorld, Body);
        Body = nullptr;
    }
    if (Owner)
        Owner->Remove(this);
    if (Prev)
        Prev->Next = Next;
    if (Next)
        Next->Prev = Prev;
    Prev = nullptr;
    Next = nullptr;
}

void TNewtonCustomObject::ApplyForces()
{
    // The force grows with the mass, so every body falls at 9.8: a mass of 2 gets -19.6.
    if (Mass > 0) {
        const float force[3] = {0, static_cast<float>(static_cast<double>(Mass) * -9.8), 0};
        NewtonBodyAddForce(Body, force);
    }
}

void TNewtonCustomObject::SetMass(float mass)
{
    Mass = mass;
    const TVector3 inertia = GetInertia(mass);
    NewtonBodySetMassMatrix(Body, mass, inertia.x, inertia.y, inertia.z);
}

TMatrix4 TNewtonCustomObject::GetMatrix() const
{
    TMatrix4 matrix;
    NewtonBodyGetMatrix(Body, matrix.M);
    return matrix;
}

void TNewtonCustomObject::SetPosition(TVector3 position)
{
    // Starts from the current pose so that the rotation is kept and only the translation is
    // replaced.
    TMatrix4 matrix = GetMatrix();
    matrix.M[12] = position.x;
    matrix.M[13] = position.y;
    matrix.M[14] = position.z;
    NewtonBodySetMatrix(Body, matrix.M);
}

void TNewtonCustomObject::SetVelocity(TVector3 velocity)
{
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    NewtonBodySetVelocity(Body, v);
}

void TNewtonCustomObject::SetOmega(TVector3 omega)
{
    const float w[3] = {omega.x, omega.y, omega.z};
    NewtonBodySetOmega(Body, w);
}

// ---- TNewtonCustomBox

TNewtonCustomBox::TNewtonCustomBox(TNewtonObjects* owner, TVector3 size)
    : TNewtonCustomObject(owner), Size(size)
{
    PNewtonCollision collision = NewtonCreateBox(NewtonWorld, size.x, size.y, size.z);
    // The new body is static; it starts to fall only after SetMass gives it a positive mass.
    Body = NewtonCreateBody(NewtonWorld, collision);
    // The body holds its own reference to the shape.
    NewtonReleaseCollision(NewtonWorld, collision);
    NewtonBodySetForceAndTorqueCallback(Body, ApplyForceCallback);
    // Stored as the base pointer because ApplyForceCallback casts the void* back to exactly that
    // type.
    NewtonBodySetUserData(Body, static_cast<TNewtonCustomObject*>(this));
}

TVector3 TNewtonCustomBox::GetInertia(float mass) const
{
    // For mass 12 and size (1, 2, 3) this gives (13, 10, 5): each moment uses the two extents
    // across its axis.
    const double m = mass, x = Size.x, y = Size.y, z = Size.z;
    return {static_cast<float>(m * (y * y + z * z) / 12), static_cast<float>(m * (x * x + z * z) / 12),
            static_cast<float>(m * (x * x + y * y) / 12)};
}

// Scaling first stretches the unit box along its own axes; after the pose it would skew a turned
// box and scale its position too.
void TNewtonCustomBox::Render(TFluxScene& scene) { Draw(scene, MatMultiply(MatScale(Size), GetMatrix())); }

void ApplyForceCallback(PNewtonBody body)
{
    static_cast<TNewtonCustomObject*>(NewtonBodyGetUserData(body))->ApplyForces();
}
