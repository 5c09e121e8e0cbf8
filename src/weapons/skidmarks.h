// A fading ribbon behind a moving object (a wheel): points are dropped as it moves, age, fade and
// are recycled, and the ribbon mesh is rebuilt from them after every frame's updates.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace td {

class Skidmarks : public Behaviour {
public:
    struct Point {
        Vector3 pos{0.f};
        Vector3 dir{0.f, 0.f, 1.f};
        Vector3 cross{1.f, 0.f, 0.f};
        Vector3 vel{0.f};
        Color col = Color::White();
        float life = 1.f;
        float alpha = 0.f;
        float creationTime = 0.f;
    };

    // Template data.
    std::shared_ptr<Material> material;
    float maxSegmentLength = 1.f;
    float maxSegmentAngleVariance = 10.f;
    float maxSegmentAlphaVariance = 0.1f;
    float segmentLifetime = 1.f;
    float alpha = 1.f;
    Vector3 localVelocity{0.f};
    float velocityFalloffPower = 1.f;
    AnimationCurve alphaCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);
    AnimationCurve sizeCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);
    std::vector<Color> colors;
    Vector3 planeNormal{0.f};
    bool destroyWhenInvisible = false;
    // Wheel marks: the graphics quality shortens how long points last (and so the trail).
    bool lengthFollowsQuality = false;

    // Run-time.
    Transform* mTrans = nullptr;
    Ref<GameObject> mChild;
    Ref<Transform> mCamera;
    std::shared_ptr<Mesh> mMesh;
    Ref<MeshFilter> mFilter;
    Ref<MeshRenderer> mRen;
    std::vector<Point*> mPoints;  // oldest first; the last is the head
    std::vector<Point*> mUnused;

    Point* Add();
    void Discard(Point* p);
    Color GetColor(float life) const;
    void ResetPoint();
    void UpdateMesh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    std::vector<std::unique_ptr<Point>> storage_;  // every point ever made; reused, never freed
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<Color> meshColors_;
    std::vector<uint32_t> triangles_;
};

}  // namespace td
