/*
 * Lays points behind a moving transform and turns them into a flat strip of triangles on a
 * separate object. Each LateUpdate stretches or closes the newest segment, ages the points and
 * drops spent ones from the old end, then lets them drift and rebuilds the mesh. Points are owned
 * by storage_ and travel as raw pointers between mPoints and mUnused, so a point must be in just
 * one of those lists at a time. Awake has to come before ResetPoint and LateUpdate, since it sets
 * the transform they follow.
 */
#include "weapons/skidmarks.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/render_quality.h"

namespace td {

// A reused point keeps its old pos, dir, cross, col and alpha, so callers set what they need. The
// drift velocity is copied here: changing localVelocity later affects new points only.
Skidmarks::Point* Skidmarks::Add() {
    Point* p;
    if (mUnused.empty()) {
        storage_.push_back(std::make_unique<Point>());
        p = storage_.back().get();
    } else {
        p = mUnused.back();
        mUnused.pop_back();
    }
    p->creationTime = float(Time::time);
    p->vel = localVelocity;
    p->life = 1.f;
    mPoints.push_back(p);
    return p;
}

// Erasing keeps the oldest-first order. A pointer that is not in the trail is ignored, so
// discarding twice cannot put a point into mUnused twice.
void Skidmarks::Discard(Point* p) {
    auto it = std::find(mPoints.begin(), mPoints.end(), p);
    if (it == mPoints.end()) return;
    mPoints.erase(it);
    mUnused.push_back(p);
}

// Spreads the colours evenly over a life running from 1 to 0. With three colours and life 0.25, x
// is 0.75 * 2 = 1.5, so the result is halfway between colours 1 and 2.
Color Skidmarks::GetColor(float life) const {
    if (colors.empty()) return Color::White();
    float x = (1.f - Mathf::Clamp(life, 0.f, 1.f)) * float(colors.size() - 1);
    size_t i = size_t(std::floor(x));
    if (i >= colors.size() - 1) return colors.back();
    return Color::Lerp(colors[i], colors[i + 1], x - float(i));
}

// Adds a segment start and a head at the same spot, the two points the head step needs. Points
// already in the trail stay before them.
void Skidmarks::ResetPoint() {
    for (int i = 0; i < 2; ++i) {
        Point* p = Add();
        p->pos = mTrans->position();
        p->dir = {0.f, 0.f, 1.f};
        p->cross = {1.f, 0.f, 0.f};
        p->alpha = 0.f;
    }
}

void Skidmarks::Awake() {
    mTrans = &transform();
    if (Camera* cam = Camera::main()) mCamera = &cam->transform();

    GameObject& child = GameObject::Create("Skidmarks for " + gameObject().name());
    mChild = &child;
    mMesh = std::make_shared<Mesh>(gameObject().name() + " (Skidmarks)");
    mFilter = &child.AddComponent<MeshFilter>(mMesh);
    auto& ren = child.AddComponent<MeshRenderer>(material);
    ren.castShadows = false;
    mRen = &ren;
    // OnEnable and OnDisable switch the child only once it exists, so its first state is set here.
    child.SetActive(isActiveAndEnabled());

    // Points for a trail at full speed made up front, so driving allocates nothing.
    constexpr size_t kPoints = 128;
    mPoints.reserve(kPoints);
    mUnused.reserve(kPoints);
    storage_.reserve(kPoints);
    for (size_t i = 0; i < kPoints; ++i) {
        storage_.push_back(std::make_unique<Point>());
        mUnused.push_back(storage_.back().get());
    }
    // And the ribbon those points make, kept by the mark and by its mesh.
    vertices_.reserve(2 * kPoints);
    uvs_.reserve(2 * kPoints);
    meshColors_.reserve(2 * kPoints);
    triangles_.reserve(6 * kPoints);
    mMesh->Reserve(2 * kPoints, 6 * kPoints);
    ResetPoint();
}

void Skidmarks::OnEnable() {
    if (mChild) mChild->SetActive(true);
}

void Skidmarks::OnDisable() {
    if (mChild) mChild->SetActive(false);
}

void Skidmarks::OnDestroy() {
    if (mChild) Destroy(mChild.get());
    mChild.reset();
    mFilter.reset();
    mRen.reset();
    mMesh.reset();
}

void Skidmarks::LateUpdate() {
    // A trail is only a picture. With nothing drawing it keeps no points at all; once something
    // draws, it starts afresh under the wheel, so no stripe leads back to where it stood. A trail
    // that removes itself once faded keeps ageing, so it goes when it would have gone.
    if (!gameObject().world().drawing() && !destroyWhenInvisible) {
        if (!mPoints.empty()) {
            for (Point* p : mPoints) mUnused.push_back(p);
            mPoints.clear();
            if (mMesh) mMesh->Clear();
        }
        return;
    }
    // The head step reads the last two points, and size() - 2 would wrap around with fewer.
    if (mPoints.size() < 2) ResetPoint();
    const float now = float(Time::time);
    const float dt = Time::deltaTime;
    const Vector3 followed = mTrans->position();

    // Head step.
    {
        // P is the last fixed point and H the head that follows the object. With a
        // maxSegmentLength of 1, a distance of 0.4 only stretches the segment, 1.2 closes it, and
        // 0.7 closes it only if direction or alpha has changed enough. Closing leaves H in place
        // as a fixed point and adds a new head on top of it.
        Point* P = mPoints[mPoints.size() - 2];
        Point* H = mPoints.back();
        Vector3 delta = followed - P->pos;
        float d = glm::length(delta);
        if (d > 0.001f) {
            Vector3 u = delta / d;
            bool close;
            // The first movement gives the start its direction and closes at once, bringing the
            // trail to the three points that ageing and drawing require.
            if (mPoints.size() == 2) {
                P->dir = u;
                P->alpha = 0.f;
                close = true;
            } else if (d > maxSegmentLength) {
                close = true;
            } else if (d <= maxSegmentLength * 0.5f) {
                close = false;
            } else if (Vec3::Angle(u, P->dir) > maxSegmentAngleVariance) {
                close = true;
            } else {
                close = std::fabs(alpha - P->alpha) > maxSegmentAlphaVariance;
            }
            H->pos = followed;
            H->dir = u;
            H->alpha = alpha;
            H->creationTime = now;
            H->life = 1.f;
            if (close) {
                Point* n = Add();
                n->pos = followed;
                n->dir = u;
                n->alpha = alpha;
            }
        }
    }

    // Ageing.
    const float lifetime = segmentLifetime * (lengthFollowsQuality ? RenderQuality::Current().skidLengthScale : 1.f);
    if (mPoints.size() >= 3) {
        // Life and alpha lose the same amount, so a faint point goes sooner: laid at alpha 0.3
        // with a lifetime of 2 seconds, it is gone after 0.6. A lifetime of zero or less spends a
        // point in one step.
        float k = lifetime > 0.f ? dt / lifetime : 1.f;
        for (size_t i = 0; i + 1 < mPoints.size(); ++i) {
            Point* p = mPoints[i];
            p->life -= k;
            p->alpha -= k;
            // Set to exactly 0 because the trim below tests with ==. The oldest point goes only
            // when its neighbour is spent too, as the segment between them would otherwise still
            // show.
            if (p->life < 0.f || p->alpha < 0.f) p->alpha = 0.f;
        }
        while (mPoints.size() > 2 && mPoints[0]->alpha == 0.f && mPoints[1]->alpha == 0.f) Discard(mPoints[0]);
    }

    if (mPoints.size() < 3) {
        if (mMesh) mMesh->Clear();
        if (destroyWhenInvisible) Destroy(&gameObject());
        return;
    }

    // Points drift either way; their colours, sides and the mesh only matter to a picture.
    const bool drawn = gameObject().world().drawing();
    // True for an axis such as (0, 1, 0), which lays the ribbon in a fixed plane. The default zero
    // vector gives false, and the ribbon turns to face the camera.
    const bool flat = planeNormal.x + planeNormal.y + planeNormal.z == 1.f;
    const Vector3 cameraPos = mCamera ? mCamera->position() : Vector3(0.f);
    const Quaternion rotation = mTrans->rotation();
    for (size_t i = 0; i < mPoints.size(); ++i) {
        Point* p = mPoints[i];
        // The head is left out because it is tied to the followed object. The velocity is turned
        // by the object's present rotation, not the one it had when the point was laid.
        if (i + 1 < mPoints.size() && p->vel != Vector3(0.f)) {
            Vector3 step = (rotation * p->vel) * dt;
            // A power of 1 skips the falloff and keeps full speed. With 2, a point halfway through
            // its lifetime moves 0.5 * 0.5 = a quarter of the step.
            if (velocityFalloffPower != 1.f) {
                // Past its lifetime a point no longer drifts (the base would turn negative).
                float base = lifetime > 0.f ? std::max(0.f, 1.f - (now - p->creationTime) / lifetime) : 0.f;
                step *= std::pow(base, velocityFalloffPower);
            }
            p->pos += step;
        }
        if (!drawn) continue;
        p->col = GetColor(p->life);
        Vector3 towards = flat ? planeNormal : (mCamera ? cameraPos - p->pos : kVec3Up);
        Vector3 c = glm::cross(p->dir, Vec3::Normalized(towards));
        p->cross = Vec3::Normalized(c);
    }
    if (drawn) UpdateMesh();
}

// Every point gives two vertices and every gap between points two triangles: 3 points make 6
// vertices and 12 indices.
void Skidmarks::UpdateMesh() {
    if (!mMesh) return;
    const size_t n = mPoints.size();
    vertices_.resize(n * 2);
    uvs_.resize(n * 2);
    meshColors_.resize(n * 2);
    for (size_t k = 0; k < n; ++k) {
        const Point* p = mPoints[k];
        float age = 1.f - p->life;
        const Vector3& nextCross = k + 1 < n ? mPoints[k + 1]->cross : p->cross;
        // Averaging with the next point's side softens the bends. The curve gives the full width,
        // so half goes each way: 0.4 puts the edges 0.2 from the centre.
        Vector3 side = (p->cross + nextCross) * 0.5f * (sizeCurve.Evaluate(age) * 0.5f);
        vertices_[2 * k] = p->pos + side;
        vertices_[2 * k + 1] = p->pos - side;
        uvs_[2 * k] = {0.f, age};
        uvs_[2 * k + 1] = {1.f, age};
        Color c = p->col;
        c.a *= p->alpha * alphaCurve.Evaluate(age);
        meshColors_[2 * k] = c;
        meshColors_[2 * k + 1] = c;
    }
    triangles_.resize(n >= 2 ? (n - 1) * 6 : 0);
    for (size_t k = 0; k + 1 < n; ++k) {
        // For k = 1 the base is 2, giving the triangles 2, 4, 3 and 3, 4, 5.
        uint32_t b = uint32_t(2 * k);
        uint32_t* t = &triangles_[k * 6];
        t[0] = b;
        t[1] = b + 2;
        t[2] = b + 1;
        t[3] = b + 1;
        t[4] = b + 2;
        t[5] = b + 3;
    }
    mMesh->Clear();
    mMesh->SetVertices(vertices_);
    mMesh->SetUVs(uvs_);
    mMesh->SetColors(meshColors_);
    mMesh->SetTriangles(triangles_);
    mMesh->RecalculateBounds();
}

}  // namespace td
