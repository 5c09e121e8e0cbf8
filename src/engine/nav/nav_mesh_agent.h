// A navigation agent: plans a Detour path corridor from its own transform's position to a
// destination on the active mesh and says which way to go. It never moves its object.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class dtPathCorridor;

namespace td {

class NavMeshData;

class NavMeshAgent final : public Behaviour {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float radius = 0.5f;
    float height = 2.f;
    float speed = 3.5f;
    float angularSpeed = 120.f;
    float acceleration = 8.f;
    float stoppingDistance = 0.f;
    // Kept for the crowd; agents here do not steer round each other.
    int avoidancePriority = 50;

    // Plans towards `target`; false when the agent or the target is off the mesh.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return target_; }
    void ResetPath();

    // Whether the agent stands on (near enough to) the active mesh.
    bool isOnNavMesh();
    bool hasPath();
    // Speed along the way to the next corner of the path; zero without a path or once arrived.
    Vector3 desiredVelocity();
    Vector3 steeringTarget();
    float remainingDistance();
    // The path's corners from the agent's position on: up to `max` of them.
    int GetCorners(std::vector<Vector3>& out, int max = 8);
    // How many full plans the agent has made (re-plans are rare; following is cheap).
    int planCount() const { return planCount_; }

private:
    void Refresh();
    bool Plan(unsigned int startRef, const Vector3& start);

    // The corridor as the last corner search left it untouched by the cut, and what it found.
    struct CornerSearch {
        static constexpr int kMaxPath = 256;
        static constexpr int kMaxCorners = 8;
        float pos[3];
        float target[3];
        unsigned int path[kMaxPath];
        int pathCount = 0;
        float range = 0.f;
        float corners[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        int n = 0;
        bool known = false;
        bool Matches(const dtPathCorridor& c, float cutRange) const;
        void Keep(const dtPathCorridor& c, float cutRange);
    };

    std::unique_ptr<dtPathCorridor> corridor_;
    CornerSearch seen_;
    NavMeshData* mesh_ = nullptr;
    Vector3 target_{0.f};
    Vector3 plannedTarget_{0.f};
    Vector3 lastPos_{1e30f};
    Vector3 desired_{0.f};
    Vector3 corner_{0.f};
    // The last nearest-polygon answer and what it was asked with.
    Vector3 nearestFrom_{0.f};
    Vector3 nearestExtents_{0.f};
    Vector3 nearest_{0.f};
    unsigned int nearestRef_ = 0;
    bool nearestKnown_ = false;
    int64_t refreshedFrame_ = -1;
    int planCount_ = 0;
    bool hasDestination_ = false;
    bool hasCorridor_ = false;
    bool onMesh_ = false;
    bool dirty_ = true;
};

}  // namespace td
