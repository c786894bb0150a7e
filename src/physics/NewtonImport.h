// NewtonImport: the rigid-body calls the show makes, with the contracts the show relies on,
// implemented over Bullet (single precision).
//
// - A world simulates box bodies; bodies outside the bounds it is given keep moving.
// - A body starts static, at the identity matrix; a positive mass makes it dynamic.
// - Matrices are 16 floats, row vectors, row-major, translation in elements 12..14.
// - The world applies no gravity of its own: every moving body's force callback is called once
//   per internal tick during NewtonUpdate, and the forces it adds act during that tick only.
// - NewtonUpdate advances by a variable time in seconds, split into fixed ticks of 1/60 s.
//
// Every handle belongs to the world that made it; NewtonDestroy releases whatever is left.
// A force callback must not create or destroy bodies.
#pragma once

struct TNewtonWorld;
struct TNewtonBody;
struct TNewtonCollision;

using PNewtonWorld = TNewtonWorld*;
using PNewtonBody = TNewtonBody*;
using PNewtonCollision = TNewtonCollision*;

using NewtonApplyForceAndTorque = void (*)(PNewtonBody body);

// The engine's fixed internal tick and the most ticks one update may run; time beyond that
// is dropped, so a long stall (a first frame of seconds) cannot tunnel boxes through the floor.
constexpr float NewtonTickSeconds = 1.0f / 60.0f;
constexpr int NewtonMaxTicksPerUpdate = 10;

// The version of Bullet underneath, as 100 * major + minor (324 for 3.24).
int PhysicsEngineVersion();

// Memory comes from the C++ runtime: the show never passes allocators of its own.
PNewtonWorld NewtonCreate();
// Releases every body and shape still in the world; a null world is ignored.
void NewtonDestroy(PNewtonWorld world);
// The tree broadphase has no bounds to clamp to: the size is accepted and changes nothing.
void NewtonSetWorldSize(PNewtonWorld world, const float* minPoint, const float* maxPoint);
// Bullet chooses its vector paths when it is built; the mode is accepted and changes nothing.
void NewtonSetPlatformArchitecture(PNewtonWorld world, int mode);
// Does nothing for a time that is not a positive finite number of seconds.
void NewtonUpdate(PNewtonWorld world, float timestep);

// A box of full extents (dx, dy, dz) centred on the body's origin. The caller holds one
// reference; every body made from the shape holds another.
PNewtonCollision NewtonCreateBox(PNewtonWorld world, float dx, float dy, float dz);
void NewtonReleaseCollision(PNewtonWorld world, PNewtonCollision collision);

PNewtonBody NewtonCreateBody(PNewtonWorld world, PNewtonCollision collision);
// The body leaves the world at once; bodies that rested on it wake up and fall.
void NewtonDestroyBody(PNewtonWorld world, PNewtonBody body);

void NewtonBodySetForceAndTorqueCallback(PNewtonBody body, NewtonApplyForceAndTorque callback);
void NewtonBodySetUserData(PNewtonBody body, void* userData);
void* NewtonBodyGetUserData(PNewtonBody body);

// A mass above 0 makes the body dynamic with the principal moments given; 0 (or less) static.
void NewtonBodySetMassMatrix(PNewtonBody body, float mass, float Ixx, float Iyy, float Izz);
void NewtonBodyGetMatrix(PNewtonBody body, float* matrix);
void NewtonBodySetMatrix(PNewtonBody body, const float* matrix);
void NewtonBodySetVelocity(PNewtonBody body, const float* velocity);
void NewtonBodySetOmega(PNewtonBody body, const float* omega);
// Only meaningful inside the force callback: forces are cleared before each tick's callback.
void NewtonBodyAddForce(PNewtonBody body, const float* force);
