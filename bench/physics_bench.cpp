// One physics step of a full match: ten four-wheel cars driving, 300 kinematic trigger bullets
// flying and 120 rays against an arena-sized static mesh; and one path query across the arena.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "support/headless_world.h"

namespace {

using namespace td;

// Edge length in metres. The arena is centred on the origin, so x and z run from -50 to 50.
constexpr float kArena = 100.f;

// A 100 x 100 m floor of 2 m squares plus a ring of walls and a few blocks.
void BuildArenaGeometry(std::vector<Vector3>& verts, std::vector<int>& tris, NavMeshSource& obstacles) {
    // 50 squares per side need 51 vertices per side, hence the inclusive loops below and the n + 1
    // row stride in the indices.
    const int n = 50;
    const float step = kArena / n;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) verts.emplace_back(-kArena / 2 + x * step, 0.f, -kArena / 2 + z * step);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Corners of one square: a and b on this row, c and d on the next. The first square
            // gives 0, 1, 51, 52. The order a, c, b then b, c, d makes both triangles' cross
            // products point up, so keep it when editing.
            int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            tris.insert(tris.end(), {a, c, b, b, c, d});
        }
    // Only the floor goes into verts and tris. Walls and blocks stay in this separate source, so a
    // caller can give them their own collider or pass them to the bake as non-walkable.
    obstacles.walkable = false;
    NavMeshBuilder::AddBox(obstacles, {0.f, 1.5f, kArena / 2}, {kArena, 3.f, 1.f});
    NavMeshBuilder::AddBox(obstacles, {0.f, 1.5f, -kArena / 2}, {kArena, 3.f, 1.f});
    NavMeshBuilder::AddBox(obstacles, {kArena / 2, 1.5f, 0.f}, {1.f, 3.f, kArena});
    NavMeshBuilder::AddBox(obstacles, {-kArena / 2, 1.5f, 0.f}, {1.f, 3.f, kArena});
    // Blocks stand at x = -30, -18, -6, 6, 18 and 30, with z alternating between -10 and 10.
    for (int i = 0; i < 6; ++i) NavMeshBuilder::AddBox(obstacles, {-30.f + i * 12.f, 1.f, (i % 2 ? 10.f : -10.f)}, {4.f, 2.f, 4.f});
}

// Six rays fanned round the nose, twice, like the computer drivers' sensing.
struct Sensor : Behaviour {
    Rigidbody* body = nullptr;
    float sum = 0.f;
    void FixedUpdate() override {
        const float angles[6] = {25.f, -25.f, 7.f, -7.f, 90.f, -90.f};
        Vector3 o = transform().position() + Vector3(0.f, 0.5f, 0.f);
        for (int pass = 0; pass < 2; ++pass)
            for (float a : angles) {
                RaycastHit hit;
                Vector3 d = Quat::AngleAxis(a, transform().up()) * transform().forward();
                // The first pass reaches 20 m and the second 10 m. Two passes of six angles make
                // 12 rays per car, or 120 a step for ten cars.
                if (Physics::Raycast(o, d, pass ? 10.f : 20.f, ~0, &hit, body)) sum += hit.distance;
            }
    }
};

// The constructor builds and settles the whole scene, and Step then advances it by one tick. The
// vectors hold plain pointers to objects living in hw's world, so they are valid only as long as
// hw is.
struct Match {
    td::testing::HeadlessWorld hw;
    std::vector<GameObject*> bullets;
    std::vector<std::array<WheelCollider*, 4>> cars;

    Match() {
        std::vector<Vector3> verts;
        std::vector<int> tris;
        NavMeshSource obstacles;
        BuildArenaGeometry(verts, tris, obstacles);
        GameObject& ground = hw.Create("ground");
        ground.SetLayer(LayerMask::NameToLayer("Ground"));
        ground.AddComponent<MeshCollider>().SetMesh(verts, tris);
        GameObject& walls = hw.Create("walls");
        walls.SetTag("StaticObstacle");
        walls.AddComponent<MeshCollider>().SetMesh(obstacles.vertices, obstacles.indices);

        for (int c = 0; c < 10; ++c) {
            GameObject& root = hw.Create("car");
            root.SetLayer(LayerMask::NameToLayer("Car"));
            // Cars line up 8 m apart, from x = -36 to x = 36, clear of the blocks at z = -10 and
            // 10.
            root.transform().SetPosition({-36.f + c * 8.f, 0.6f, -30.f});
            auto& hull = root.AddComponent<BoxCollider>();
            hull.SetSize({1.8f, 0.6f, 4.f});
            hull.SetCenter({0.f, 0.5f, 0.f});
            auto& rb = root.AddComponent<Rigidbody>();
            rb.SetMass(1200.f);
            rb.SetCenterOfMass({0.f, 0.1f, 0.f});
            GameObject& hit = hw.Create("hit", &root.transform());
            hit.SetLayer(LayerMask::NameToLayer("UnderAttack"));
            // The hit volume is a trigger on a child object, because it needs a different layer
            // from the solid hull. It is also slightly larger than the hull.
            auto& trig = hit.AddComponent<BoxCollider>();
            trig.SetSize({2.2f, 1.4f, 4.4f});
            trig.SetTrigger(true);
            std::array<WheelCollider*, 4> wheels{};
            // The first two mounts have positive z and are the front wheels. The steering below
            // relies on that order.
            const Vector3 mounts[4] = {{-0.85f, 0.3f, 1.3f}, {0.85f, 0.3f, 1.3f}, {-0.85f, 0.3f, -1.3f}, {0.85f, 0.3f, -1.3f}};
            for (int i = 0; i < 4; ++i) {
                GameObject& w = hw.Create("wheel", &root.transform());
                w.transform().SetLocalPosition(mounts[i]);
                auto& wc = w.AddComponent<WheelCollider>();
                wc.radius = 0.35f;
                wc.suspensionDistance = 0.25f;
                // Torque is set on all four wheels and never cleared, so the cars keep driving
                // through the whole measurement.
                wc.motorTorque = 300.f;
                wheels[size_t(i)] = &wc;
            }
            // Even cars steer by -8 and odd ones by 8, so neighbours do not all follow the same
            // curve.
            wheels[0]->steerAngle = wheels[1]->steerAngle = (c % 2 ? 8.f : -8.f);
            // Sensor passes body to every ray, so it is assigned here, before the constructor runs
            // its first step.
            root.AddComponent<Sensor>().body = &rb;
            cars.push_back(wheels);
        }
        for (int b = 0; b < 300; ++b) {
            GameObject& bullet = hw.Create("bullet");
            bullet.SetLayer(LayerMask::NameToLayer("Bullet"));
            // A grid of 30 columns 3 m apart and 10 rows 9 m apart. Bullet 299 lands in column 29,
            // row 9, at x = 42, z = 36.
            bullet.transform().SetPosition({-45.f + float(b % 30) * 3.f, 1.f, -45.f + float(b / 30) * 9.f});
            auto& sc = bullet.AddComponent<SphereCollider>();
            sc.SetRadius(0.15f);
            sc.SetTrigger(true);
            // Kinematic, because Step moves the bullets by writing their positions rather than by
            // forces.
            bullet.AddComponent<Rigidbody>().SetKinematic(true);
            bullets.push_back(&bullet);
        }
        // 0.6 simulated seconds let the cars drop onto their suspension before timing begins.
        hw.StepFrames(30, 0.02f);
    }

    void Step() {
        for (GameObject* b : bullets) {
            Vector3 p = b->transform().position();
            // 0.4 m per 0.02 s step is 20 m/s.
            p.x += 0.4f;
            // Subtracting 90 instead of resetting to -45 keeps the overshoot: 45.2 becomes -44.8.
            // The bullets keep their spacing and their number stays constant.
            if (p.x > 45.f) p.x -= 90.f;
            b->transform().SetPosition(p);
        }
        hw.StepFrame(0.02f);  // exactly one fixed step
    }
};

void BM_PhysicsStepTenCars300Bullets120Rays(benchmark::State& state) {
    Match m;
    for (auto _ : state) m.Step();
    state.counters["bodies"] = double(PhysicsSystem::Of(m.hw.world()).bodyCount());
}
BENCHMARK(BM_PhysicsStepTenCars300Bullets120Rays)->Unit(benchmark::kMicrosecond);

void BM_PathQueryAcrossArena(benchmark::State& state) {
    td::testing::HeadlessWorld hw;
    NavMeshSource ground, obstacles;
    BuildArenaGeometry(ground.vertices, ground.indices, obstacles);
    // The bake happens once, before the timed loop, and the mesh has to be registered before the
    // first query.
    NavMesh::Add("arena", NavMeshBuilder::Build({ground, obstacles}));
    NavMeshPath path;
    for (auto _ : state) {
        // The straight line between these points touches corners of the blocks at (-6, -10) and
        // (6, 10), so the query has obstacles to deal with.
        NavMesh::CalculatePath({-40.f, 0.f, -40.f}, {40.f, 0.f, 40.f}, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    // Taken from the last query. A count of 0 would mean the timings measured a path without
    // corners.
    state.counters["corners"] = double(path.corners.size());
}
BENCHMARK(BM_PathQueryAcrossArena)->Unit(benchmark::kMicrosecond);

void BM_BakeArenaNavMesh(benchmark::State& state) {
    NavMeshSource ground, obstacles;
    BuildArenaGeometry(ground.vertices, ground.indices, obstacles);
    // The geometry is made once outside the loop, so only the build is timed. DoNotOptimize keeps
    // the unused result from being discarded.
    for (auto _ : state) benchmark::DoNotOptimize(NavMeshBuilder::Build({ground, obstacles}));
}
BENCHMARK(BM_BakeArenaNavMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
