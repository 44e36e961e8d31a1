#pragma once
// A 3D physics world a scene can carry: a Bullet dynamics world with the objects in it and the
// components that keep nodes in step with them. The scene steps it once a frame
// (stepSimulate: node places in, at most three sub-steps, places back out, collision
// callbacks) and, with debug drawing on, draws its debug lines after the camera passes. The
// game never gives a scene a world; the tests and tools make small ones.
//
// Bullet stays behind this header (forward declarations only), so the scene needs none of it.
//
// Main thread only.

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"

#include <memory>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;

namespace engine {

class Physics3DComponent;
class Physics3DDebugDrawer;
class Physics3DObject;
class Renderer;

class Physics3DWorld : public Ref {
  public:
    // An empty world with the gravity; autoreleased.
    static Physics3DWorld* create(const Vec3& gravity = Vec3(0.0f, -9.8f, 0.0f));

    // Objects join (retained) and leave the simulation.
    void addPhysics3DObject(Physics3DObject* object);
    void removePhysics3DObject(Physics3DObject* object);
    void removeAllPhysics3DObjects();
    const std::vector<RefPtr<Physics3DObject>>& getPhysicsObjects() const { return _objects; }

    // Components to synchronise around each step (retained).
    void addPhysics3DComponent(Physics3DComponent* component);
    void removePhysics3DComponent(Physics3DComponent* component);

    // Advances the simulation by dt seconds, at most three fixed sub-steps.
    virtual void stepSimulate(float dt);

    // Debug drawing: on makes a drawer and hands it to Bullet.
    void setDebugDrawEnable(bool enabled);
    virtual bool isDebugDrawEnabled() const;
    // Lets Bullet emit its debug lines and queues their drawing.
    virtual void debugDraw(Renderer* renderer);
    Physics3DDebugDrawer* getDebugDrawer() const { return _debugDrawer.get(); }

    // An object's collision callback changed: recompute whether contacts must be read.
    void setCollisionCheckingStale() { _collisionCheckingStale = true; }

    btDiscreteDynamicsWorld* getDynamicsWorld() const { return _world.get(); }

  protected:
    Physics3DWorld();
    ~Physics3DWorld() override;
    bool init(const Vec3& gravity);

    bool needCollisionChecking();
    void collisionChecking();
    Physics3DObject* getPhysicsObject(const void* btObject) const;

    std::vector<RefPtr<Physics3DObject>> _objects;
    std::vector<RefPtr<Physics3DComponent>> _components;
    bool _needCollisionChecking = false;
    bool _collisionCheckingStale = false;
    bool _needGhostPairCallbackChecking = false;

    // In construction order; destroyed in reverse.
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btGhostPairCallback> _ghostCallback;
    std::unique_ptr<Physics3DDebugDrawer> _debugDrawer;
};

}  // namespace engine
