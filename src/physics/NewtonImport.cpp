#include "physics/NewtonImport.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

struct TNewtonCollision {
    explicit TNewtonCollision(const btVector3& halfExtents) : Shape(halfExtents) {}

    btBoxShape Shape;
    int References = 1;
    size_t Slot = 0;  // place in the world's Collisions
};

// Chosen by dropping the tall stack: with Bullet's default of 0.5, three quarters of its boxes
// slid and tumbled more than 20 units from the pile; with 0.9, under a quarter did. (Damping
// would calm it a little more, but it would also slow the free fall below 9.8 units/s^2.)
constexpr float BodyFriction = 0.9f;

struct TNewtonBody {
    TNewtonBody(TNewtonWorld* world, TNewtonCollision* collision)
        : World(world),
          Collision(collision),
          Motion(btTransform::getIdentity()),
          Rigid(btRigidBody::btRigidBodyConstructionInfo(0, &Motion, &collision->Shape))
    {
        Rigid.setFriction(BodyFriction);
    }

    TNewtonWorld* World;
    TNewtonCollision* Collision;
    btDefaultMotionState Motion;
    btRigidBody Rigid;
    NewtonApplyForceAndTorque ForceCallback = nullptr;
    void* UserData = nullptr;
    size_t Slot = 0;  // place in the world's Bodies
};

struct TNewtonWorld {
    TNewtonWorld()
        : Configuration(PoolSizes()),
          Dispatcher(&Configuration),
          Dynamics(&Dispatcher, &Broadphase, &Solver, &Configuration)
    {
        // Gravity is each body's own force (the callback); the engine must add none.
        Dynamics.setGravity(btVector3(0, 0, 0));
        Dynamics.setInternalTickCallback(&PreTick, this, true);
    }

    ~TNewtonWorld()
    {
        for (auto& body : Bodies)
            Dynamics.removeRigidBody(&body->Rigid);
    }

    static void PreTick(btDynamicsWorld* dynamics, btScalar)
    {
        auto* world = static_cast<TNewtonWorld*>(dynamics->getWorldUserInfo());
        for (auto& body : world->Bodies) {
            btRigidBody& rigid = body->Rigid;
            if (rigid.isStaticObject() || !rigid.isActive())
                continue;
            // Bullet keeps forces across the internal ticks of one update; the callback adds
            // them afresh for every tick, so the previous tick's must go first.
            rigid.clearForces();
            if (body->ForceCallback)
                body->ForceCallback(body.get());
        }
    }

    template <class T>
    static void Unlist(std::vector<std::unique_ptr<T>>& list, T* item)
    {
        const size_t slot = item->Slot;
        if (slot != list.size() - 1) {
            list[slot] = std::move(list.back());
            list[slot]->Slot = slot;
        }
        list.pop_back();
    }

    void Release(TNewtonCollision* collision)
    {
        if (--collision->References == 0)
            Unlist(Collisions, collision);
    }

    // Bullet's default pools hold 4096 contact manifolds and as many collision algorithms,
    // 4.4 MB written through when made; the show's busiest moment uses about 600 of each.
    // A full pool is not an error: Bullet then takes memory from the heap for the rest.
    static btDefaultCollisionConstructionInfo PoolSizes()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }

    // Declared in construction order: the dynamics world refers to the four before it.
    btDefaultCollisionConfiguration Configuration;
    btCollisionDispatcher Dispatcher;
    // A tree broadphase has no bounds to clamp to: the tall stack starts above the world box.
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    btDiscreteDynamicsWorld Dynamics;
    // Bodies go before the shapes they use when the world is torn down.
    std::vector<std::unique_ptr<TNewtonCollision>> Collisions;
    std::vector<std::unique_ptr<TNewtonBody>> Bodies;
};

namespace {

btVector3 ToVector(const float* v) { return btVector3(v[0], v[1], v[2]); }

// A sleeping body ignores new velocities; a changed body must take part in the next tick.
void Wake(btRigidBody& rigid)
{
    if (!rigid.isStaticObject())
        rigid.activate(true);
}

}  // namespace

int PhysicsEngineVersion() { return btGetVersion(); }

PNewtonWorld NewtonCreate() { return std::make_unique<TNewtonWorld>().release(); }

void NewtonDestroy(PNewtonWorld world) { std::unique_ptr<TNewtonWorld> owned(world); }

void NewtonSetWorldSize(PNewtonWorld, const float*, const float*) {}

void NewtonSetPlatformArchitecture(PNewtonWorld, int) {}

void NewtonUpdate(PNewtonWorld world, float timestep)
{
    // Bullet re-interpolates the drawn poses even for a zero step; no time must mean no change.
    if (!(timestep > 0.0f) || !std::isfinite(timestep))
        return;
    world->Dynamics.stepSimulation(timestep, NewtonMaxTicksPerUpdate, NewtonTickSeconds);
}

PNewtonCollision NewtonCreateBox(PNewtonWorld world, float dx, float dy, float dz)
{
    auto collision = std::make_unique<TNewtonCollision>(btVector3(dx, dy, dz) * 0.5f);
    collision->Slot = world->Collisions.size();
    world->Collisions.push_back(std::move(collision));
    return world->Collisions.back().get();
}

void NewtonReleaseCollision(PNewtonWorld world, PNewtonCollision collision) { world->Release(collision); }

PNewtonBody NewtonCreateBody(PNewtonWorld world, PNewtonCollision collision)
{
    auto owned = std::make_unique<TNewtonBody>(world, collision);
    PNewtonBody body = owned.get();
    body->Slot = world->Bodies.size();
    world->Bodies.push_back(std::move(owned));
    ++collision->References;
    world->Dynamics.addRigidBody(&body->Rigid);
    return body;
}

void NewtonDestroyBody(PNewtonWorld world, PNewtonBody body)
{
    btRigidBody* rigid = &body->Rigid;
    // Removing a body leaves whatever slept on it asleep in mid-air: wake its contacts first.
    btDispatcher* dispatcher = world->Dynamics.getDispatcher();
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        const btCollisionObject* other = a == rigid ? b : b == rigid ? a : nullptr;
        if (other && !other->isStaticObject())
            const_cast<btCollisionObject*>(other)->activate(true);
    }
    world->Dynamics.removeRigidBody(rigid);
    TNewtonCollision* collision = body->Collision;
    TNewtonWorld::Unlist(world->Bodies, body);
    world->Release(collision);
}

void NewtonBodySetForceAndTorqueCallback(PNewtonBody body, NewtonApplyForceAndTorque callback)
{
    body->ForceCallback = callback;
}

void NewtonBodySetUserData(PNewtonBody body, void* userData) { body->UserData = userData; }

void* NewtonBodyGetUserData(PNewtonBody body) { return body->UserData; }

void NewtonBodySetMassMatrix(PNewtonBody body, float mass, float Ixx, float Iyy, float Izz)
{
    btRigidBody& rigid = body->Rigid;
    btDiscreteDynamicsWorld& dynamics = body->World->Dynamics;
    const bool dynamic = mass > 0.0f;
    // The world files a body as static or dynamic when it is added (its collision groups and
    // its place in the simulation): a change of kind takes a removal and a fresh add.
    dynamics.removeRigidBody(&rigid);
    if (dynamic)
        rigid.setMassProps(mass, btVector3(Ixx, Iyy, Izz));
    else {
        rigid.setMassProps(0, btVector3(0, 0, 0));
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
    }
    rigid.updateInertiaTensor();
    dynamics.addRigidBody(&rigid);
    Wake(rigid);
}

void NewtonBodyGetMatrix(PNewtonBody body, float* matrix)
{
    // The motion state holds the pose interpolated to the time actually reached, which is
    // what moves smoothly on screen when frames and ticks do not line up.
    btTransform pose;
    body->Motion.getWorldTransform(pose);
    pose.getOpenGLMatrix(matrix);
}

void NewtonBodySetMatrix(PNewtonBody body, const float* matrix)
{
    btTransform pose;
    pose.setFromOpenGLMatrix(matrix);
    btRigidBody& rigid = body->Rigid;
    rigid.setWorldTransform(pose);
    rigid.setInterpolationWorldTransform(pose);
    body->Motion.setWorldTransform(pose);
    body->World->Dynamics.updateSingleAabb(&rigid);
    Wake(rigid);
}

void NewtonBodySetVelocity(PNewtonBody body, const float* velocity)
{
    body->Rigid.setLinearVelocity(ToVector(velocity));
    body->Rigid.setInterpolationLinearVelocity(ToVector(velocity));
    Wake(body->Rigid);
}

void NewtonBodySetOmega(PNewtonBody body, const float* omega)
{
    body->Rigid.setAngularVelocity(ToVector(omega));
    body->Rigid.setInterpolationAngularVelocity(ToVector(omega));
    Wake(body->Rigid);
}

void NewtonBodyAddForce(PNewtonBody body, const float* force)
{
    body->Rigid.applyCentralForce(ToVector(force));
}
