// Baking a mesh around a wall, paths and agents on it, and which mesh answers.
#include <gtest/gtest.h>

#include <cstring>

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include "engine/nav/corner_search.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_builder.h"
#include "support/headless_world.h"
#include "support/nav_checks.h"

namespace td {
namespace {

using testing::HeadlessWorld;

// A 40 x 40 floor centred on `offset` with a wall across the middle from x = -10 to 10.
std::vector<NavMeshSource> Arena(const Vector3& offset = Vector3(0.f)) {
    NavMeshSource ground;
    ground.vertices = {offset + Vector3(-20, 0, -20), offset + Vector3(20, 0, -20), offset + Vector3(20, 0, 20),
                       offset + Vector3(-20, 0, 20)};
    ground.indices = {0, 2, 1, 0, 3, 2};
    NavMeshSource walls;
    walls.walkable = false;
    NavMeshBuilder::AddBox(walls, offset + Vector3(0.f, 1.5f, 0.f), {20.f, 3.f, 1.f});
    return {ground, walls};
}

TEST(NavMesh, PathGoesAroundTheWallAndTheAgentHeadsForItsFirstCorner) {
    HeadlessWorld hw;
    auto mesh = NavMeshBuilder::Build(Arena());
    ASSERT_TRUE(mesh);
    NavMesh::Add("grass", mesh);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0.f, 0.f, -8.f}, {0.f, 0.f, 8.f}, path));
    EXPECT_TRUE(path.complete);
    ASSERT_GE(path.corners.size(), 3u);
    bool aroundAnEnd = false;
    for (const Vector3& c : path.corners) aroundAnEnd |= std::fabs(c.x) >= 10.f;
    EXPECT_TRUE(aroundAnEnd) << "the path passes an end of the wall, not through it";
    EXPECT_NEAR(path.corners.back().z, 8.f, 0.3f);

    GameObject& nav = hw.Create("Navigator");
    nav.transform().SetPosition({0.f, 0.f, -8.f});
    auto& agent = nav.AddComponent<NavMeshAgent>();
    agent.radius = 1.f;
    agent.speed = 1.f;
    agent.angularSpeed = 1000.f;
    agent.height = 1.f;
    agent.avoidancePriority = 50;
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(agent.desiredVelocity(), Vector3(0.f)) << "no destination yet";
    ASSERT_TRUE(agent.SetDestination({0.f, 0.f, 8.f}));
    std::vector<Vector3> corners;
    ASSERT_GE(agent.GetCorners(corners), 2);
    Vector3 first = corners[0];
    EXPECT_GE(std::fabs(first.x), 10.f) << "first corner is at an end of the wall";
    EXPECT_LT(first.z, 0.f);
    Vector3 dv = agent.desiredVelocity();
    EXPECT_NEAR(glm::length(dv), agent.speed, 1e-3f);
    Vector3 toCorner = Vec3::Normalized(Vector3(first.x, 0.f, first.z + 8.f));
    EXPECT_GT(Vec3::Dot(Vec3::Normalized(dv), toCorner), 0.999f);
    EXPECT_EQ(nav.transform().position(), Vector3(0.f, 0.f, -8.f)) << "the agent never moves its object";
}

}  // namespace
}  // namespace td

namespace td {
namespace {

using testing::HeadlessWorld;

// Walks an agent's object along its desired velocity, as a car following it would.
TEST(NavMesh, FollowingTheCorridorArrivesWithFewPlans) {
    HeadlessWorld hw;
    NavMesh::Add("grass", NavMeshBuilder::Build(Arena()));
    GameObject& nav = hw.Create("Navigator");
    nav.transform().SetPosition({3.f, 0.f, -8.f});
    auto& agent = nav.AddComponent<NavMeshAgent>();
    agent.radius = 1.f;
    agent.speed = 6.f;
    Vector3 goal(-2.f, 0.f, 9.f);
    for (int i = 0; i < 600; ++i) {
        goal.x += 0.01f;  // the target drifts, as a chased car does
        agent.SetDestination(goal);
        Vector3 v = agent.desiredVelocity();
        nav.transform().SetPosition(nav.transform().position() + v * 0.02f);
        hw.StepFrame();
        ASSERT_GT(std::fabs(nav.transform().position().z) + std::fabs(nav.transform().position().x) - 10.f, -100.f);
    }
    EXPECT_LT(Vec3::Distance(nav.transform().position(), goal), 1.f);
    EXPECT_LE(agent.planCount(), 5) << "a drifting goal slides the corridor instead of re-planning";
    // Jumped to the far side of the wall: the way back still goes round it.
    nav.transform().SetPosition({-15.f, 0.f, -15.f});
    agent.SetDestination(goal);
    std::vector<Vector3> corners;
    ASSERT_GE(agent.GetCorners(corners), 2);
    EXPECT_LE(corners[0].x, -10.f);
    EXPECT_NEAR(corners.back().z, goal.z, 0.3f);
    EXPECT_GT(glm::length(agent.desiredVelocity()), 0.f);
}

// An agent asked twice in one frame (heading, then a new destination) reuses what the mesh told
// it only while it stands on the same spot with the same size.
TEST(NavMesh, AnAgentMovedOrResizedWithinAFrameAsksAfresh) {
    HeadlessWorld hw;
    NavMesh::Add("grass", NavMeshBuilder::Build(Arena()));
    struct Case {
        const char* name;
        Vector3 to;
        float radiusThere;  // > 0: asked at the new spot with this size first
        float radius;
        bool onMesh;
        bool standsOnMesh;  // heads for its first corner from where it stands
    };
    const Case cases[] = {
        {"moved along the wall", {-6.f, 0.f, -8.f}, 0.f, 1.f, true, true},
        {"moved into the wall", {0.f, 0.f, 0.f}, 0.f, 0.5f, false, false},
        {"grown while in the wall", {0.f, 0.f, 0.f}, 0.5f, 3.f, true, false},
    };
    const Vector3 goal(0.f, 0.f, 8.f);
    for (const Case& c : cases) {
        GameObject& go = hw.Create("Navigator");
        go.transform().SetPosition({-3.f, 0.f, -8.f});
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.radius = c.radius;
        ASSERT_TRUE(agent.SetDestination(goal)) << c.name;
        (void)agent.desiredVelocity();
        // Still the same frame.
        go.transform().SetPosition(c.to);
        if (c.radiusThere > 0.f) {
            agent.radius = c.radiusThere;
            (void)agent.isOnNavMesh();
            agent.radius = c.radius;
        }
        agent.SetDestination(goal);
        EXPECT_EQ(agent.isOnNavMesh(), c.onMesh) << c.name;
        if (c.standsOnMesh) {
            std::vector<Vector3> corners;
            ASSERT_GE(agent.GetCorners(corners), 1) << c.name;
            const Vector3 dv = agent.desiredVelocity();
            const Vector3 toCorner = Vec3::Normalized(Vector3(corners[0].x - c.to.x, 0.f, corners[0].z - c.to.z));
            EXPECT_GT(Vec3::Dot(Vec3::Normalized(dv), toCorner), 0.999f) << c.name << ": heads on from where it is";
        }
        Destroy(&go);
        hw.StepFrame();
    }
}

// Asked again within a frame, the agent heads for the first corner a fresh search of its corridor
// finds: the same goal from the same spot, a goal slid a little, moved past the wall, or the agent
// moved.
TEST(NavMesh, AnAgentAskedAgainHeadsForTheCornerItsCorridorHasNow) {
    HeadlessWorld hw;
    NavMesh::Add("grass", NavMeshBuilder::Build(Arena()));
    struct Case {
        const char* name;
        Vector3 goal;
        Vector3 stand;
    };
    const Vector3 start(0.f, 0.f, -8.f), first(15.f, 0.f, -8.f);
    const Case cases[] = {
        {"same goal", first, start},
        {"goal slid", {15.f, 0.f, -6.f}, start},
        {"goal past the wall", {0.f, 0.f, 8.f}, start},
        {"agent moved", first, {0.f, 0.f, -14.f}},
    };
    for (const Case& c : cases) {
        GameObject& go = hw.Create("Navigator");
        go.transform().SetPosition(start);
        auto& agent = go.AddComponent<NavMeshAgent>();
        agent.radius = 1.f;
        // A driver's step: heading first, then the destination, twice so the search is kept.
        for (int i = 0; i < 2; ++i) {
            (void)agent.desiredVelocity();
            ASSERT_TRUE(agent.SetDestination(first)) << c.name;
        }
        go.transform().SetPosition(c.stand);
        ASSERT_TRUE(agent.SetDestination(c.goal)) << c.name;
        std::vector<Vector3> corners;
        ASSERT_GE(agent.GetCorners(corners), 1) << c.name;
        const Vector3 toCorner = Vec3::Normalized(Vector3(corners[0].x - c.stand.x, 0.f, corners[0].z - c.stand.z));
        EXPECT_GT(Vec3::Dot(Vec3::Normalized(agent.desiredVelocity()), toCorner), 0.9999f) << c.name;
        EXPECT_NEAR(corners.back().z, c.goal.z, 0.3f) << c.name;
        Destroy(&go);
        hw.StepFrame();
    }
}

// The mesh's nearest polygon and point are Detour's own answer bit for bit: on the floor, up a
// ramp, beside and on the wall, above and below the ground, off the mesh and beyond its bounds.
TEST(NavMesh, NearestPolygonIsDetoursOwnAnswer) {
    HeadlessWorld hw;
    std::vector<NavMeshSource> sources = Arena();
    NavMeshSource ramp;  // climbs 3 m over 10 m beside the wall
    ramp.vertices = {{-20.f, 0.f, 12.f}, {-10.f, 3.f, 12.f}, {-10.f, 3.f, 18.f}, {-20.f, 0.f, 18.f}};
    ramp.indices = {0, 2, 1, 0, 3, 2};
    sources.push_back(ramp);
    auto mesh = NavMeshBuilder::Build(sources);
    ASSERT_TRUE(mesh);
    int found = 0, missed = 0;
    for (float y : {-9.f, -2.f, 0.f, 0.3f, 1.5f, 4.f, 12.f})
        for (float x = -26.f; x <= 26.f; x += 0.7f)
            for (float z = -26.f; z <= 26.f; z += 0.7f)
                for (const Vector3& ext : {Vector3(1.5f, 2.f, 1.5f), Vector3(0.2f, 0.5f, 0.2f), Vector3(12.f, 4.f, 12.f)}) {
                    bool hit = false;
                    ASSERT_TRUE(testing::SameNearestAsDetour(*mesh, Vector3(x, y, z), ext, hit));
                    ++(hit ? found : missed);
                }
    EXPECT_GT(found, 1000);
    EXPECT_GT(missed, 100) << "some points lie off the mesh";
}

// The same sources and settings bake once per process; any change to either bakes afresh.
TEST(NavMesh, TheSameInputBakesOnce) {
    HeadlessWorld hw;
    const int before = NavMeshBuilder::bakeCount();
    auto first = NavMeshBuilder::Build(Arena({500.f, 0.f, 0.f}));
    ASSERT_TRUE(first);
    EXPECT_EQ(NavMeshBuilder::Build(Arena({500.f, 0.f, 0.f})), first);
    EXPECT_EQ(NavMeshBuilder::bakeCount(), before + 1);

    auto moved = Arena({500.f, 0.f, 0.f});
    moved[1].vertices[0].x += 0.25f;
    NavMeshBuildSettings steeper;
    steeper.agentMaxSlope = 50.f;
    std::vector<NavMeshSource> noGround = {Arena()[1]};
    EXPECT_NE(NavMeshBuilder::Build(moved), first);
    EXPECT_NE(NavMeshBuilder::Build(Arena({500.f, 0.f, 0.f}), steeper), first);
    EXPECT_EQ(NavMeshBuilder::bakeCount(), before + 3);
    std::string error;
    EXPECT_EQ(NavMeshBuilder::Build(noGround, {}, error), nullptr);
    EXPECT_EQ(NavMeshBuilder::Build(noGround, {}, error), nullptr);
    EXPECT_EQ(NavMeshBuilder::bakeCount(), before + 5) << "a failed bake is not kept";
}

TEST(NavMesh, OnlyTheActiveMeshAnswers) {
    HeadlessWorld hw;
    NavMesh::Add("grass", NavMeshBuilder::Build(Arena()));
    NavMesh::Add("snow", NavMeshBuilder::Build(Arena({200.f, 0.f, 0.f})));
    GameObject& a = hw.Create("a");
    a.transform().SetPosition({0.f, 0.f, -8.f});
    auto& agent = a.AddComponent<NavMeshAgent>();
    struct Case {
        const char* active;
        Vector3 pos;
        bool onMesh;
    };
    const Case cases[] = {
        {"grass", {0.f, 0.f, -8.f}, true},
        {"snow", {0.f, 0.f, -8.f}, false},
        {"snow", {200.f, 0.f, -8.f}, true},
        {"grass", {0.f, 30.f, -8.f}, false},   // far above
        {"grass", {60.f, 0.f, -8.f}, false},   // far beside
        {"grass", {0.f, 0.f, 0.f}, false},     // inside the wall
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(NavMesh::SetActive(c.active));
        a.transform().SetPosition(c.pos);
        EXPECT_EQ(agent.isOnNavMesh(), c.onMesh) << c.active << " at " << c.pos.x << "," << c.pos.y << "," << c.pos.z;
        if (!c.onMesh) {
            EXPECT_FALSE(agent.SetDestination(c.pos + Vector3(0.f, 0.f, 1.f)));
            EXPECT_EQ(agent.desiredVelocity(), Vector3(0.f));
        }
    }
    Debug::Capture cap;
    EXPECT_FALSE(NavMesh::SetActive("desert"));
    EXPECT_TRUE(cap.Contains("no navigation mesh named 'desert'", LogLevel::Error));
}

TEST(NavMesh, BakeWithoutWalkableGroundIsReported) {
    HeadlessWorld hw;
    Debug::Capture cap;
    struct Case {
        const char* what;
        std::vector<NavMeshSource> sources;
        const char* message;
    };
    NavMeshSource wallOnly;
    wallOnly.walkable = false;
    NavMeshBuilder::AddBox(wallOnly, {0.f, 1.f, 0.f}, {5.f, 2.f, 5.f});
    NavMeshSource tiny;  // smaller than the agent
    tiny.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    tiny.indices = {0, 2, 1};
    NavMeshSource broken;
    broken.vertices = {{0, 0, 0}};
    broken.indices = {0, 1, 2};
    const Case cases[] = {
        {"nothing", {}, "no walkable ground"},
        {"only obstacles", {wallOnly}, "no walkable ground"},
        {"too small for the agent", {tiny}, "no walkable ground left"},
        {"bad indices", {broken}, "index 1 is outside"},
    };
    for (const Case& c : cases) {
        cap.Clear();
        EXPECT_EQ(NavMeshBuilder::Build(c.sources), nullptr) << c.what;
        EXPECT_TRUE(cap.Contains(c.message, LogLevel::Error)) << c.what;
    }
    NavMesh::Add("empty", nullptr);
    EXPECT_EQ(NavMesh::Active(), nullptr);
    GameObject& a = hw.Create("a");
    EXPECT_FALSE(a.AddComponent<NavMeshAgent>().isOnNavMesh());
}

}  // namespace
}  // namespace td

namespace td {
namespace {

using testing::HeadlessWorld;

// The corner search gives Detour's own corners bit for bit: corridors across the floor, round the
// wall, up the ramp, from starts inside, on the edge of and off their first polygon, to goals
// beyond the mesh, with room for every corner and for only a few.
TEST(NavMesh, CornersAreDetoursOwn) {
    HeadlessWorld hw;
    std::vector<NavMeshSource> sources = Arena();
    NavMeshSource ramp;
    ramp.vertices = {{-20.f, 0.f, 12.f}, {-10.f, 3.f, 12.f}, {-10.f, 3.f, 18.f}, {-20.f, 0.f, 18.f}};
    ramp.indices = {0, 2, 1, 0, 3, 2};
    sources.push_back(ramp);
    auto mesh = NavMeshBuilder::Build(sources);
    ASSERT_TRUE(mesh);
    dtNavMeshQuery* q = mesh->query();
    const dtQueryFilter* f = mesh->filter();
    dtPathCorridor corridor;
    ASSERT_TRUE(corridor.init(256));
    const Vector3 ext(2.f, 4.f, 2.f);
    int compared = 0, turns = 0;
    for (float sx = -19.f; sx <= 19.f; sx += 3.1f)
        for (float sz = -19.f; sz <= 19.f; sz += 4.3f)
            for (const Vector3& goal : {Vector3(0.f, 0.f, 8.f), Vector3(-16.f, 3.f, 16.f), Vector3(17.f, 0.f, -18.f),
                                        Vector3(30.f, 0.f, 3.f)})
                for (const Vector3& nudge : {Vector3(0.f), Vector3(0.7f, 0.f, -0.4f), Vector3(0.f, 0.f, 1.9f)}) {
                    Vector3 a, b;
                    const dtPolyRef ra = mesh->FindNearest({sx, 0.f, sz}, ext, a);
                    const dtPolyRef rb = mesh->FindNearest(goal, Vector3(12.f, 4.f, 12.f), b);
                    if (!ra || !rb) continue;
                    dtPolyRef path[256];
                    int n = 0;
                    if (dtStatusFailed(q->findPath(ra, rb, &a.x, &b.x, f, path, &n, 256)) || n == 0) continue;
                    // The start may lie beside its polygon (nudged), the goal beyond the mesh.
                    const Vector3 start = a + nudge;
                    corridor.reset(ra, &start.x);
                    corridor.setCorridor(&goal.x, path, n);
                    for (int max : {1, 2, 3, 8}) {
                        float theirs[8 * 3], ours[8 * 3];
                        unsigned char theirFlags[8], ourFlags[8];
                        dtPolyRef theirPolys[8];
                        unsigned int ourPolys[8];
                        const int nt = corridor.findCorners(theirs, theirFlags, theirPolys, max, q, f);
                        const int no = FindCorridorCorners(*mesh, corridor, ours, ourFlags, ourPolys, max);
                        ASSERT_EQ(no, nt) << sx << " " << sz << " max " << max;
                        ASSERT_EQ(std::memcmp(ours, theirs, sizeof(float) * 3 * size_t(nt)), 0) << sx << " " << sz;
                        ASSERT_EQ(std::memcmp(ourFlags, theirFlags, size_t(nt)), 0) << sx << " " << sz;
                        ASSERT_EQ(std::memcmp(ourPolys, theirPolys, sizeof(dtPolyRef) * size_t(nt)), 0) << sx << " " << sz;
                        ++compared;
                        if (max == 8 && nt > 2) ++turns;
                    }
                }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(turns, 50) << "many of the ways bend round the wall or up the ramp";
}

}  // namespace
}  // namespace td
