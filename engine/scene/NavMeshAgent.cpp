/*
 * Drives one crowd agent from a scene node each frame. preUpdate copies the owner's world position
 * and any changed parameters into the crowd agent and turns a pending move into a move target; the
 * crowd then steps; postUpdate writes the agent's position back in the owner's parent space, takes
 * over the crowd's state and can rotate the owner toward its velocity. Nothing reaches the crowd
 * until setCrowd and setNavMeshQuery have been called. Until then only the move callback runs, and
 * only while the state is not idle.
 */
#include "engine/scene/NavMeshAgent.h"

#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/Node.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <new>

namespace engine {

namespace {

// Velocity components at or below this leave the agent's facing alone (standing still jitters).
constexpr float kTurnSpeed = 0.3f;

// Copies field by field into a zero-initialised Detour struct, so any Detour field
// NavMeshAgentParam lacks stays zero.
dtCrowdAgentParams toDetour(const NavMeshAgentParam& param) {
    dtCrowdAgentParams params{};
    params.radius = param.radius;
    params.height = param.height;
    params.maxAcceleration = param.maxAcceleration;
    params.maxSpeed = param.maxSpeed;
    params.collisionQueryRange = param.collisionQueryRange;
    params.pathOptimizationRange = param.pathOptimizationRange;
    params.separationWeight = param.separationWeight;
    params.updateFlags = param.updateFlags;
    params.obstacleAvoidanceType = param.obstacleAvoidanceType;
    params.queryFilterType = param.queryFilterType;
    return params;
}

// The translation part of the node-to-world matrix, which is the node's world position whatever
// its parents' rotation or scale.
Vec3 worldTranslation(const Node* node) {
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

// Maps world points into the space the owner's position is set in; for a root node that space is
// the world itself, hence identity.
Mat4 parentWorldToNode(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->getWorldToNodeTransform() : Mat4::IDENTITY;
}

}  // namespace

const char* const NavMeshAgent::NAV_MESH_AGENT_COMPONENT_NAME = "___NavMeshAgentComponent___";

// _needUpdateAgent starts true, so the first preUpdate with a crowd pushes these parameters into
// it.
NavMeshAgent* NavMeshAgent::create(const NavMeshAgentParam& param) {
    auto* agent = new (std::nothrow) NavMeshAgent();
    if (!agent) return nullptr;
    agent->setName(NAV_MESH_AGENT_COMPONENT_NAME);
    agent->_param = param;
    agent->autorelease();
    return agent;
}

// Applied at the next preUpdate, and only while NODE_TO_AGENT is set and the component has an
// owner.
void NavMeshAgent::setParam(const NavMeshAgentParam& param) {
    _param = param;
    _needUpdateAgent = true;
}

// Leaving the crowd resets the state to idle, which also stops the move callback from firing.
void NavMeshAgent::setCrowd(dtCrowd* crowd, int agentID) {
    _crowd = crowd;
    _agentID = crowd ? agentID : -1;
    if (!crowd) _state = State::IDLE_OR_INVALID;
}

// Only recorded here; a second call before the next preUpdate replaces both the destination and
// the callback.
void NavMeshAgent::move(const Vec3& destination, const MoveCallback& callback) {
    _destination = destination;
    _moveCallback = callback;
    _needMove = true;
}

Vec3 NavMeshAgent::getVelocity() const {
    if (!_crowd || _agentID < 0) return Vec3::ZERO;
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    return Vec3(agent->vel[0], agent->vel[1], agent->vel[2]);
}

void NavMeshAgent::preUpdate(float dt) {
    // The callback runs before a new move resets the timer below, so on the frame a move starts it
    // still sees the previous move's total.
    if (_state != State::IDLE_OR_INVALID) {
        _totalTimeAfterMove += dt;
        if (_moveCallback) _moveCallback(this, _totalTimeAfterMove);
    }
    if (!_crowd || _agentID < 0) return;
    dtCrowdAgent* agent = _crowd->getEditableAgent(_agentID);
    if ((_syncFlag & NODE_TO_AGENT) && _owner) {
        const Vec3 position = worldTranslation(_owner);
        dtVcopy(agent->npos, &position.x);
        if (_needUpdateAgent) {
            const dtCrowdAgentParams params = toDetour(_param);
            _crowd->updateAgentParameters(_agentID, &params);
            // The component starts idle (0), which to the crowd means an invalid agent that
            // never moves again; only a live state is handed over.
            if (_state != State::IDLE_OR_INVALID) agent->state = static_cast<unsigned char>(_state);
            _needUpdateAgent = false;
        }
    }
    // A move requested while off-mesh stays pending until the agent leaves the connection. The
    // target handed to the crowd is the nearest point on the nearest polygon within the crowd's
    // query extents, not the destination itself.
    if (_needMove && _navMeshQuery && _state != State::OFFMESH) {
        _state = State::WALKING;
        _totalTimeAfterMove = 0.0f;
        dtPolyRef target = 0;
        float nearest[3];
        _navMeshQuery->findNearestPoly(&_destination.x, _crowd->getQueryExtents(),
                                       _crowd->getFilter(0), &target, nearest);
        _crowd->requestMoveTarget(_agentID, target, nearest);
        _needMove = false;
    }
}

void NavMeshAgent::postUpdate(float) {
    if (!(_syncFlag & AGENT_TO_NODE) || !_owner || !_crowd || _agentID < 0) return;
    const dtCrowdAgent* agent = _crowd->getAgent(_agentID);
    if (!agent || !agent->active) return;
    const Mat4 toParent = parentWorldToNode(_owner);
    Vec3 position;
    toParent.transformPoint(Vec3(agent->npos[0], agent->npos[1], agent->npos[2]), &position);
    _owner->setPosition3D(position);
    // The crowd's state values match State's, so the cast mirrors the agent's state.
    _state = static_cast<State>(agent->state);

    if (!_needAutoOrientation) return;
    if (std::fabs(agent->vel[0]) <= kTurnSpeed && std::fabs(agent->vel[1]) <= kTurnSpeed &&
        std::fabs(agent->vel[2]) <= kTurnSpeed) {
        return;
    }
    // The rotation is set outright, as the turn from the reference axis to the heading. For
    // example, reference (0,0,1) and velocity (3,0,0) give heading (1,0,0), cosine 0, axis
    // (0,1,0), and a quarter turn (π/2) about y.
    Vec3 forward = _rotRefAxes;
    forward.normalize();
    Vec3 heading;
    toParent.transformVector(Vec3(agent->vel[0], agent->vel[1], agent->vel[2]), &heading);
    heading.normalize();
    // Clamped because rounding can push the dot product of unit vectors past ±1, where acos
    // returns NaN.
    const float cosine = std::max(-1.0f, std::min(1.0f, Vec3::dot(forward, heading)));
    Vec3 axis;
    Vec3::cross(forward, heading, &axis);
    if (axis.lengthSquared() == 0.0f) {
        // Already facing there (or exactly away): no axis to turn about but the up axis.
        if (cosine > 0.0f) return;
        axis = Vec3(0, 1, 0);
    }
    axis.normalize();
    _owner->setRotationQuat(Quaternion(axis, std::acos(cosine)));
}

}  // namespace engine
