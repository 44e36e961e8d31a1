#pragma once
// Keeps a node and an agent of a navigation mesh's crowd in step. Before the crowd moves, the
// node's world position goes into the agent (sync flag NODE_TO_AGENT) and a requested move
// becomes a move target on the nearest polygon; after it, the agent's position comes back
// into the node (AGENT_TO_NODE), turned to face where it walks when auto-orientation is on.
//
// Main thread only.

#include "engine/core/Vec3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <functional>

class dtCrowd;
class dtNavMeshQuery;

namespace engine {

struct NavMeshAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 12.0f;  // radius × 12 by default
    float pathOptimizationRange = 30.0f;
    float separationWeight = 2.0f;
    unsigned char updateFlags = 0;
    unsigned char obstacleAvoidanceType = 0;
    unsigned char queryFilterType = 0;
};

class NavMeshAgent : public Component {
  public:
    enum NavMeshAgentSyncFlag : unsigned {
        NONE = 0,
        NODE_TO_AGENT = 1,
        AGENT_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_AGENT | AGENT_TO_NODE,
    };
    // Mirrors the crowd agent's state.
    enum class State : uint8_t { IDLE_OR_INVALID = 0, WALKING = 1, OFFMESH = 2 };
    // Called every update while the agent is not idle, with the time since the move began.
    using MoveCallback = std::function<void(NavMeshAgent* agent, float totalTimeAfterMove)>;

    static const char* const NAV_MESH_AGENT_COMPONENT_NAME;  // "___NavMeshAgentComponent___"

    // Autoreleased; both sync flags set.
    static NavMeshAgent* create(const NavMeshAgentParam& param);

    // Asks the crowd to walk the agent to destination at the next update.
    void move(const Vec3& destination, const MoveCallback& callback = MoveCallback());
    const Vec3& getDestination() const { return _destination; }
    State getState() const { return _state; }
    float getTotalTimeAfterMove() const { return _totalTimeAfterMove; }
    // The crowd's current velocity of the agent, zero without one.
    Vec3 getVelocity() const;

    void setSyncFlag(unsigned flag) { _syncFlag = flag; }
    unsigned getSyncFlag() const { return _syncFlag; }
    void setAutoOrientation(bool enabled) { _needAutoOrientation = enabled; }
    void setOrientationRefAxes(const Vec3& forward) { _rotRefAxes = forward; }
    const NavMeshAgentParam& getParam() const { return _param; }
    void setParam(const NavMeshAgentParam& param);
    int getAgentID() const { return _agentID; }

    // Steps the navigation mesh runs around the crowd's update.
    void preUpdate(float dt);
    void postUpdate(float dt);

    // Called by the navigation mesh as the agent joins (id ≥ 0) or leaves (crowd null) it.
    void setNavMeshQuery(dtNavMeshQuery* query) { _navMeshQuery = query; }
    void setCrowd(dtCrowd* crowd, int agentID);

  protected:
    NavMeshAgent() = default;
    ~NavMeshAgent() override = default;

    void syncToNode();

    MoveCallback _moveCallback;
    NavMeshAgentParam _param;
    unsigned _syncFlag = NODE_AND_NODE;
    Vec3 _destination;
    Vec3 _rotRefAxes{0.0f, 0.0f, 1.0f};
    State _state = State::IDLE_OR_INVALID;
    bool _needAutoOrientation = true;
    int _agentID = -1;
    bool _needUpdateAgent = true;  // the parameters changed
    bool _needMove = false;
    float _totalTimeAfterMove = 0.0f;
    dtCrowd* _crowd = nullptr;  // the navigation mesh's
    dtNavMeshQuery* _navMeshQuery = nullptr;
};

}  // namespace engine
