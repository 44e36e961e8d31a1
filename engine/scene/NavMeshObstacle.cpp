#include "engine/scene/NavMeshObstacle.h"

#include "engine/core/Mat4.h"
#include "engine/core/Vec3.h"
#include "engine/scene/Node.h"

#include <DetourTileCache.h>

#include <new>

namespace engine {

namespace {

Vec3 worldTranslation(const Node* node) {
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

}  // namespace

const char* const NavMeshObstacle::NAV_MESH_OBSTACLE_COMPONENT_NAME =
    "___NavMeshObstacleComponent___";

NavMeshObstacle* NavMeshObstacle::create(float radius, float height) {
    if (!(radius > 0.0f) || !(height > 0.0f)) return nullptr;
    auto* obstacle = new (std::nothrow) NavMeshObstacle();
    if (!obstacle) return nullptr;
    obstacle->setName(NAV_MESH_OBSTACLE_COMPONENT_NAME);
    obstacle->_radius = radius;
    obstacle->_height = height;
    obstacle->autorelease();
    return obstacle;
}

void NavMeshObstacle::setRadius(float radius) {
    if (radius > 0.0f) _radius = radius;
}

void NavMeshObstacle::setHeight(float height) {
    if (height > 0.0f) _height = height;
}

void NavMeshObstacle::setTileCache(dtTileCache* tileCache, unsigned int obstacleID) {
    _tileCache = tileCache;
    _obstacleID = tileCache ? obstacleID : 0;
}

void NavMeshObstacle::preUpdate(float) {
    if (!(_syncFlag & NODE_TO_OBSTACLE) || !_tileCache || !_owner) return;
    const Vec3 position = worldTranslation(_owner);
    const dtTileCacheObstacle* obstacle =
        _obstacleID ? _tileCache->getObstacleByRef(_obstacleID) : nullptr;
    if (obstacle && obstacle->state != DT_OBSTACLE_EMPTY) {
        // Ground obstacles mostly slide in x and z at a fixed height, so a change along any
        // one axis moves the obstacle.
        const float* at = obstacle->cylinder.pos;
        if (at[0] == position.x && at[1] == position.y && at[2] == position.z &&
            obstacle->cylinder.radius == _radius && obstacle->cylinder.height == _height) {
            return;
        }
        // A full request queue refuses the removal; the obstacle stays and is tried again at
        // the next update rather than doubled.
        if (dtStatusFailed(_tileCache->removeObstacle(_obstacleID))) return;
        _obstacleID = 0;
    }
    // Also puts back an obstacle whose earlier adding was refused (queue or slots full).
    dtObstacleRef added = 0;
    if (dtStatusSucceed(_tileCache->addObstacle(&position.x, _radius, _height, &added))) {
        _obstacleID = added;
    }
}

void NavMeshObstacle::postUpdate(float) {
    if (!(_syncFlag & OBSTACLE_TO_NODE) || !_tileCache || !_owner || !_obstacleID) return;
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (!obstacle || obstacle->state == DT_OBSTACLE_EMPTY) return;
    const Node* parent = _owner->getParent();
    const Mat4 toParent = parent ? parent->getWorldToNodeTransform() : Mat4::IDENTITY;
    const float* at = obstacle->cylinder.pos;
    Vec3 position;
    toParent.transformPoint(Vec3(at[0], at[1], at[2]), &position);
    _owner->setPosition3D(position);
    _radius = obstacle->cylinder.radius;
    _height = obstacle->cylinder.height;
}

}  // namespace engine
