#pragma once
// Keeps a node and a cylinder obstacle of a navigation mesh's tile cache in step. Before the
// crowd moves, a node that moved (sync flag NODE_TO_OBSTACLE) or a changed radius or height
// puts the obstacle back at the node's world position; after the tile cache has rebuilt the
// tiles it touches, the obstacle's position and size come back into the node and the component
// (OBSTACLE_TO_NODE). Paths around the obstacle change once the tile cache has rebuilt the
// tiles it covers, a frame or a few after it was added, moved or removed.
//
// Main thread only.

#include "engine/scene/Component.h"

class dtTileCache;

namespace engine {

class NavMeshObstacle : public Component {
  public:
    enum NavMeshObstacleSyncFlag : unsigned {
        NONE = 0,
        NODE_TO_OBSTACLE = 1,
        OBSTACLE_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_OBSTACLE | OBSTACLE_TO_NODE,
    };

    static const char* const NAV_MESH_OBSTACLE_COMPONENT_NAME;  // "___NavMeshObstacleComponent___"

    // Autoreleased; a cylinder standing on the node's position; sync flag NODE_TO_OBSTACLE.
    // Null when radius or height is not positive.
    static NavMeshObstacle* create(float radius, float height);

    // Takes effect at the mesh's next update, when the obstacle is in a mesh.
    void setRadius(float radius);
    void setHeight(float height);
    float getRadius() const { return _radius; }
    float getHeight() const { return _height; }

    void setSyncFlag(unsigned flag) { _syncFlag = flag; }
    unsigned getSyncFlag() const { return _syncFlag; }

    // The obstacle in the tile cache, 0 while it is in none.
    unsigned int getObstacleRef() const { return _obstacleID; }

    // Steps the navigation mesh runs around the crowd's and the tile cache's updates.
    void preUpdate(float dt);
    void postUpdate(float dt);

    // Called by the navigation mesh as the obstacle joins (a tile cache and its reference) or
    // leaves it (null, 0).
    void setTileCache(dtTileCache* tileCache, unsigned int obstacleID);

  protected:
    NavMeshObstacle() = default;
    ~NavMeshObstacle() override = default;

    float _radius = 0.0f;
    float _height = 0.0f;
    unsigned _syncFlag = NODE_TO_OBSTACLE;
    unsigned int _obstacleID = 0;
    dtTileCache* _tileCache = nullptr;  // the navigation mesh's
};

}  // namespace engine
