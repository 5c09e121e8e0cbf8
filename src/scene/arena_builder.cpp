/*
 * Turns arena data into game objects. BuildArena creates an inactive root holding ground, walls,
 * scenery, colliders and markers, plus a separate inactive light root. BakeArenaNavMesh works from
 * the same data without touching the world, and its result is handed to BuildArena, which
 * registers it under the arena's name. Shapes are modelled around the origin and then placed by a
 * pose, while collision and navigation use plain boxes, so an item's mesh, collider and navigation
 * box have to be kept in step by hand.
 */
#include "scene/arena_builder.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_library.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "match/game_world.h"
#include "match/health.h"
#include "state/spawn_item.h"
#include "state/way_point.h"
#include "scene/arena_parts.h"

namespace td {

namespace {

// Scale applies first, then yaw, then the move, so a shape grows and turns about its own origin
// before it is placed.
Matrix4x4 Pose(const Vector3& pos, float yaw, float scale) {
    Matrix4x4 m = glm::translate(Matrix4x4(1.f), pos);
    m = m * glm::mat4_cast(Quat::Euler(0.f, yaw, 0.f));
    return glm::scale(m, Vector3(scale));
}

Color Shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

std::string Title(const std::string& name) {
    std::string t = name;
    if (!t.empty()) t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
    return t;
}

GameObject& MeshObject(World& world, const std::string& name, Transform* parent, const MeshBuilder& b,
                       bool castShadows) {
    GameObject& go = world.CreateGameObject(name, parent);
    go.AddComponent<MeshFilter>(b.Build(name));
    auto& r = go.AddComponent<MeshRenderer>(Material::Lit());
    r.castShadows = castShadows;
    return go;
}

// Makes a collider without a mesh. `center` is the middle of the box, so callers lift it by half
// its height to stand it on the ground. The layer is looked up once, on the first call, and a
// negative result leaves the object's layer as it was.
void StaticBox(World& world, Transform* parent, const std::string& name, const Vector3& center, float yaw,
               const Vector3& size) {
    static const int obstacleLayer = LayerMask::NameToLayer("StaticObstacle");
    GameObject& go = world.CreateGameObject(name, parent);
    go.SetTag("StaticObstacle");
    if (obstacleLayer >= 0) go.SetLayer(obstacleLayer);
    go.transform().SetPosition(center);
    go.transform().SetEulerAngles({0.f, yaw, 0.f});
    go.AddComponent<BoxCollider>().SetSize(size);
}

// Wall geometry along +x from -len/2 to len/2, standing on y = 0.
void AddWallShape(MeshBuilder& b, const ArenaWall& w, float len, const ArenaPalette& p) {
    const float h = w.height, t = w.thickness;
    switch (w.style) {
        case WallStyle::Wall:
            b.Box({0.f, h * 0.5f, 0.f}, {len, h, t}, p.wall);
            b.Box({0.f, h + 0.12f, 0.f}, {len, 0.24f, t * 0.55f}, p.wallTrim);
            break;
        case WallStyle::Fence: {
            // At least two posts, which also keeps posts - 1 from being zero below. A 10 m fence
            // gets int(4) + 1 = 5 posts, at -5, -2.5, 0, 2.5 and 5.
            const int posts = std::max(2, int(len / 2.5f) + 1);
            for (int i = 0; i < posts; ++i) {
                const float x = -len * 0.5f + len * float(i) / float(posts - 1);
                b.Box({x, h * 0.5f, 0.f}, {0.3f, h, 0.3f}, p.trunk);
            }
            b.Box({0.f, h * 0.75f, 0.f}, {len, 0.22f, 0.12f}, p.wallTrim);
            b.Box({0.f, h * 0.35f, 0.f}, {len, 0.22f, 0.12f}, p.wallTrim);
            break;
        }
        case WallStyle::Barrier: {
            // The count is rounded and the blocks are stretched to fill the length exactly: 7 m
            // gives round(3.5) = 4 blocks of 1.75 m. The 0.08 m taken off each one leaves a joint
            // between neighbours.
            const int blocks = std::max(1, int(std::round(len / 2.f)));
            const float bl = len / float(blocks);
            for (int i = 0; i < blocks; ++i) {
                const float x = -len * 0.5f + bl * (float(i) + 0.5f);
                const Color c = i % 2 ? p.barrierStripe : p.barrier;
                b.Box({x, h * 0.3f, 0.f}, {bl - 0.08f, h * 0.6f, t}, c);
                b.Box({x, h * 0.8f, 0.f}, {bl - 0.08f, h * 0.4f, t * 0.55f}, c);
            }
            break;
        }
        case WallStyle::Ice: {
            const int blocks = std::max(1, int(std::round(len / 1.6f)));
            const float bl = len / float(blocks);
            for (int i = 0; i < blocks; ++i) {
                const float x = -len * 0.5f + bl * (float(i) + 0.5f);
                // Height and yaw vary by index, not by chance, so an arena looks the same each
                // time it is built. Heights cycle through 0.8, 0.9 and 1.0 of h, and yaw stays
                // within -3 to 3 degrees: block 1 gives 13 % 7 - 3 = 3.
                const float bh = h * (0.8f + 0.2f * float((i * 7) % 3) / 2.f);
                b.Box({x, bh * 0.5f, 0.f}, {bl * 0.96f, bh, t}, i % 2 ? p.accent : Shade(p.accent, 0.9f),
                      Quat::Euler(0.f, float((i * 13) % 7) - 3.f, 0.f));
            }
            break;
        }
    }
}

}  // namespace

// Collision and navigation do not look at this geometry. They use ObstacleHalfExtents and
// ObstacleHeight, so a change of size here needs a matching change there. Position, yaw and scale
// are left to the caller.
void AddObstacleShape(MeshBuilder& b, ObstacleKind kind, const ArenaPalette& p, uint32_t variant) {
    // v is 0, 0.25, 0.5, 0.75 or 1, so rocks turn by 15 to 35 degrees and the main tree crown has
    // a radius of 1.9 to 2.2.
    const float v = float(variant % 5) / 4.f;  // a little variety between copies
    switch (kind) {
        case ObstacleKind::Rock:
            b.Box({0.f, 0.8f, 0.f}, {3.0f, 1.7f, 2.6f}, p.rock, Quat::Euler(6.f, 15.f + 20.f * v, 4.f));
            b.Box({0.5f, 1.6f, 0.1f}, {1.8f, 1.2f, 1.6f}, p.rockDark, Quat::Euler(-8.f, 40.f, 10.f));
            b.Box({-1.0f, 0.45f, 0.7f}, {1.3f, 0.9f, 1.2f}, Shade(p.rock, 1.08f), Quat::Euler(0.f, -30.f, 8.f));
            break;
        case ObstacleKind::Tree:
            b.Cylinder({0.f, 1.3f, 0.f}, 0.35f, 2.6f, p.trunk, 7);
            b.Sphere({0.f, 3.7f, 0.f}, 1.9f + 0.3f * v, p.foliage, 7, 5);
            b.Sphere({0.7f, 4.9f, 0.3f}, 1.2f, p.foliageDark, 6, 4);
            b.Sphere({-0.8f, 4.4f, -0.4f}, 1.1f, Shade(p.foliage, 1.1f), 6, 4);
            break;
        case ObstacleKind::Pine:
            b.Cylinder({0.f, 0.8f, 0.f}, 0.3f, 1.6f, p.trunk, 6);
            b.Cone({0.f, 2.5f, 0.f}, 2.3f, 2.6f, p.foliage, 8);
            b.Cone({0.f, 4.0f, 0.f}, 1.8f, 2.3f, p.foliageDark, 8);
            b.Cone({0.f, 5.4f, 0.f}, 1.2f, 2.0f, p.foliage, 8);
            b.Cone({0.f, 6.3f, 0.f}, 0.6f, 0.9f, p.wallTrim, 8);  // snow on the tip
            break;
        case ObstacleKind::Cactus:
            b.Cylinder({0.f, 1.7f, 0.f}, 0.45f, 3.4f, p.foliage, 8);
            b.Sphere({0.f, 3.4f, 0.f}, 0.45f, p.foliage, 8, 4);
            b.Box({0.75f, 1.5f, 0.f}, {1.1f, 0.45f, 0.45f}, p.foliageDark);
            b.Cylinder({1.15f, 2.1f, 0.f}, 0.28f, 1.3f, p.foliage, 7);
            if (variant % 2) {
                b.Box({-0.7f, 2.1f, 0.f}, {0.9f, 0.4f, 0.4f}, p.foliageDark);
                b.Cylinder({-1.05f, 2.6f, 0.f}, 0.25f, 1.0f, p.foliage, 7);
            }
            b.Sphere({0.f, 3.85f, 0.f}, 0.18f, p.accent, 6, 4);
            break;
        case ObstacleKind::Hay: {
            // A quarter turn about z lays the cylinder's axis along x. The band has a radius 0.02
            // larger and the end discs reach past the bale's half length of 1.1, so neither is
            // hidden inside it.
            const Quaternion side = Quat::Euler(0.f, 0.f, 90.f);
            b.Cylinder({0.f, 0.8f, 0.f}, 0.8f, 2.2f, p.accent, 10, side);
            b.Cylinder({0.f, 0.8f, 0.f}, 0.82f, 0.25f, p.accentDark, 10, side);
            b.Cylinder({-1.12f, 0.8f, 0.f}, 0.6f, 0.05f, p.accentDark, 10, side);
            b.Cylinder({1.12f, 0.8f, 0.f}, 0.6f, 0.05f, p.accentDark, 10, side);
            break;
        }
        case ObstacleKind::Ice:
            b.Box({0.f, 1.1f, 0.f}, {2.6f, 2.2f, 2.4f}, p.accent, Quat::Euler(0.f, 10.f + 30.f * v, 3.f));
            b.Box({0.9f, 0.7f, 0.9f}, {1.4f, 1.4f, 1.3f}, Shade(p.accent, 0.88f), Quat::Euler(5.f, 35.f, 0.f));
            b.Box({-0.5f, 2.3f, -0.2f}, {1.2f, 0.8f, 1.1f}, Shade(p.accent, 1.1f), Quat::Euler(0.f, -20.f, 6.f));
            break;
        case ObstacleKind::Barrier:
            for (int i = 0; i < 2; ++i) {
                const Color c = i ? p.barrierStripe : p.barrier;
                b.Box({-1.f + 2.f * float(i), 0.35f, 0.f}, {1.96f, 0.7f, 1.f}, c);
                b.Box({-1.f + 2.f * float(i), 0.85f, 0.f}, {1.96f, 0.4f, 0.55f}, c);
            }
            break;
        case ObstacleKind::Crate:
            b.Box({0.f, 1.f, 0.f}, {2.f, 2.f, 2.f}, p.trunk);
            b.Box({0.f, 1.f, 0.f}, {2.06f, 0.3f, 2.06f}, Shade(p.trunk, 0.75f));
            break;
        case ObstacleKind::Tyres: {
            const Color tyre{0.16f, 0.16f, 0.19f, 1.f};
            for (int i = 0; i < 3; ++i)
                b.Cylinder({0.f, 0.17f + 0.33f * float(i), 0.f}, 1.1f, 0.32f, i % 2 ? Shade(tyre, 1.3f) : tyre, 12);
            b.Cylinder({0.f, 1.0f, 0.f}, 0.5f, 0.04f, p.barrierStripe, 10);
            break;
        }
    }
}

// Uses two sources: the floor, and one set of boxes marked not walkable for walls and obstacles.
// On failure the error is logged with the arena's file and the result is null, which BuildArena
// accepts.
std::shared_ptr<NavMeshData> BakeArenaNavMesh(const ArenaData& a) {
    std::vector<NavMeshSource> sources(2);
    NavMeshSource& ground = sources[0];
    const float hx = a.halfX(), hz = a.halfZ();
    ground.vertices = {{-hx, 0.f, -hz}, {hx, 0.f, -hz}, {hx, 0.f, hz}, {-hx, 0.f, hz}};
    ground.indices = {0, 2, 1, 0, 3, 2};
    NavMeshSource& blocks = sources[1];
    blocks.walkable = false;
    const float t = a.wallThickness;
    // These boxes are centred on the floor's edge, so they cover a strip of floor t / 2 wide on
    // each side. BuildArena's walls start at that edge and go outwards, so the navigation mesh
    // ends at least t / 2 short of the visible wall: 1 m with a thickness of 2.
    NavMeshBuilder::AddBox(blocks, {0.f, a.wallHeight * 0.5f, hz}, {a.size.x + t, a.wallHeight, t});
    NavMeshBuilder::AddBox(blocks, {0.f, a.wallHeight * 0.5f, -hz}, {a.size.x + t, a.wallHeight, t});
    NavMeshBuilder::AddBox(blocks, {hx, a.wallHeight * 0.5f, 0.f}, {t, a.wallHeight, a.size.y + t});
    NavMeshBuilder::AddBox(blocks, {-hx, a.wallHeight * 0.5f, 0.f}, {t, a.wallHeight, a.size.y + t});
    for (const ArenaWall& w : a.walls) {
        const Vector3 d = w.to - w.from;
        // Turning +x by yaw about y gives (cos, 0, -sin), hence the minus sign: a wall with d =
        // (0, 0, 5) gets yaw -90, which puts its length along +z. BuildArena computes the same
        // angle for the mesh and the collider.
        const float yaw = std::atan2(-d.z, d.x) * 180.f / 3.14159265f;
        NavMeshBuilder::AddBox(blocks, (w.from + w.to) * 0.5f + Vector3(0.f, w.height * 0.5f, 0.f),
                               {glm::length(d), w.height, w.thickness}, Quat::Euler(0.f, yaw, 0.f));
    }
    for (const ArenaObstacle& o : a.obstacles) {
        const Vector2 h = ObstacleHalfExtents(o.kind) * o.scale;
        const float height = ObstacleHeight(o.kind) * o.scale;
        NavMeshBuilder::AddBox(blocks, o.position + Vector3(0.f, height * 0.5f, 0.f), {h.x * 2.f, height, h.y * 2.f},
                               Quat::Euler(0.f, o.yaw, 0.f));
    }
    NavMeshBuildSettings s;
    s.agentClimb = a.navStep;
    s.agentMaxSlope = a.navSlope;
    s.cellSize = a.navCellSize;
    std::string error;
    auto mesh = NavMeshBuilder::Build(sources, s, error);
    if (!mesh) Debug::LogError(a.file + ": navigation mesh: " + error);
    return mesh;
}

// `navMesh` may be null, and the arena is then built without registering one. `healthPrefab` is
// handed on to the GameWorld, so it has to stay valid for as long as that world uses it.
BuiltArena BuildArena(World& world, const ArenaData& a, const Prefab* healthPrefab,
                      std::shared_ptr<NavMeshData> navMesh) {
    const std::string title = Title(a.name);
    const ArenaPalette& p = a.palette;
    GameObject& root = world.CreateGameObject(title + " World");
    // Built switched off: the match manager switches on the arena it draws.
    root.SetActive(false);
    Transform* rt = &root.transform();
    const float hx = a.halfX(), hz = a.halfZ();

    // Ground: the floor, a darker band along the walls, patches; beyond the walls more ground so
    // the view from above never shows the void.
    MeshBuilder ground;
    // Tops rise in 0.01 steps so that stacked layers do not share a plane and flicker: the outer
    // ground ends at 0, the edge band at -0.2 + 0.21 = 0.01, the inner floor at 0.02 and patches
    // at 0.03. The inner floor is 8 m smaller, which leaves a 4 m band on each side.
    ground.Box({0.f, -0.25f, 0.f}, {a.size.x + 40.f, 0.5f, a.size.y + 40.f}, Shade(p.groundEdge, 0.92f));
    ground.Box({0.f, -0.2f, 0.f}, {a.size.x, 0.42f, a.size.y}, p.groundEdge);
    ground.Box({0.f, -0.2f, 0.f}, {a.size.x - 8.f, 0.44f, a.size.y - 8.f}, p.ground);
    for (const ArenaPatch& patch : a.patches)
        ground.Box(patch.center + Vector3(0.f, 0.015f, 0.f), {patch.size.x, 0.03f, patch.size.y}, patch.color,
                   Quat::Euler(0.f, patch.yaw, 0.f));
    GameObject& groundGo = MeshObject(world, "Ground", rt, ground, false);
    static const int groundLayer = LayerMask::NameToLayer("Ground");
    if (groundLayer >= 0) groundGo.SetLayer(groundLayer);
    groundGo.SetTag("Ground");
    {
        auto& c = groundGo.AddComponent<BoxCollider>();
        // The collider is 1 m thick with its top at y = 0, slightly below the visible floor, and
        // also covers the 20 m of ground beyond each edge.
        c.SetSize({a.size.x + 40.f, 1.f, a.size.y + 40.f});
        c.SetCenter({0.f, -0.5f, 0.f});
    }

    // Walls: one merged mesh, a static box collider each. Obstacles: a static box collider and a
    // mesh each, so one of them can fade when it stands between the camera and the player's car,
    // and all their shadows from one merged caster, which no fade touches.
    MeshBuilder walls;
    GameObject& blockers = world.CreateGameObject("Obstacles", rt);
    std::vector<ArenaWall> wallList;
    const float t = a.wallThickness;
    for (int side = 0; side < 4; ++side) {
        ArenaWall w;
        w.style = WallStyle::Wall;
        w.height = a.wallHeight;
        w.thickness = t;
        // The centre lines lie t / 2 outside the floor, so the inner faces meet its edge. Sides 0
        // and 1 run a further t / 2 each way to fill the corners: with hx = 50 and t = 2, ex is 51
        // and they span -52 to 52.
        const float ex = hx + t * 0.5f, ez = hz + t * 0.5f;
        if (side == 0) w.from = {-ex - t * 0.5f, 0.f, ez}, w.to = {ex + t * 0.5f, 0.f, ez};
        if (side == 1) w.from = {-ex - t * 0.5f, 0.f, -ez}, w.to = {ex + t * 0.5f, 0.f, -ez};
        if (side == 2) w.from = {ex, 0.f, -ez}, w.to = {ex, 0.f, ez};
        if (side == 3) w.from = {-ex, 0.f, -ez}, w.to = {-ex, 0.f, ez};
        wallList.push_back(w);
    }
    // The four perimeter walls must stay first in the list, since the loop below recognises them
    // by n < 4.
    wallList.insert(wallList.end(), a.walls.begin(), a.walls.end());
    int n = 0;
    for (const ArenaWall& w : wallList) {
        const Vector3 d = w.to - w.from;
        const float len = glm::length(d);
        const float yaw = std::atan2(-d.z, d.x) * 180.f / 3.14159265f;
        const Vector3 mid = (w.from + w.to) * 0.5f;
        MeshBuilder shape;
        AddWallShape(shape, w, len, p);
        walls.Append(shape, Pose(mid, yaw, 1.f));
        // The perimeter's collider reaches well above its mesh: a car thrown by a blast or
        // climbing another car must never leave the arena.
        const float colliderHeight = n < 4 ? w.height + 10.f : w.height;
        // n is raised here, after the height was chosen, so indices 0 to 3 become Wall 1 to Wall
        // 4. A 3 m perimeter wall gets a 13 m collider centred at 6.5.
        StaticBox(world, &blockers.transform(), "Wall " + std::to_string(++n),
                  mid + Vector3(0.f, colliderHeight * 0.5f, 0.f), yaw, {len, colliderHeight, w.thickness});
    }
    MeshObject(world, "Walls", rt, walls, true);
    static const int obstacleLayer = LayerMask::NameToLayer("StaticObstacle");
    MeshBuilder shadows;
    GameObject& scenery = world.CreateGameObject("Scenery", rt);
    const auto material = Material::Lit();
    uint32_t variant = 0;
    for (const ArenaObstacle& o : a.obstacles) {
        MeshBuilder shape;
        // The shape is built once in local space and used twice: moved by Pose into the merged
        // shadow mesh, and as the object's own mesh placed by its transform. Both must use the
        // same position, yaw and scale, or the shadow parts from its object. The increment comes
        // before the name, so variant 0 is numbered 1.
        AddObstacleShape(shape, o.kind, p, variant++);
        shadows.Append(shape, Pose(o.position, o.yaw, o.scale));
        const std::string name = Title(ObstacleKindName(o.kind)) + " " + std::to_string(variant);
        GameObject& look = world.CreateGameObject(name, &scenery.transform());
        if (obstacleLayer >= 0) look.SetLayer(obstacleLayer);
        look.transform().SetPosition(o.position);
        look.transform().SetEulerAngles({0.f, o.yaw, 0.f});
        look.transform().SetLocalScale(Vector3(o.scale));
        look.AddComponent<MeshFilter>(shape.Build(name));
        look.AddComponent<MeshRenderer>(material).castShadows = false;
        // The collider is a separate object without the look's scale, so the scale goes into its
        // size.
        const Vector2 h = ObstacleHalfExtents(o.kind) * o.scale;
        const float height = ObstacleHeight(o.kind) * o.scale;
        StaticBox(world, &blockers.transform(), "Obstacle " + std::to_string(variant),
                  o.position + Vector3(0.f, height * 0.5f, 0.f), o.yaw, {h.x * 2.f, height, h.y * 2.f});
    }
    GameObject& sceneryShadows = MeshObject(world, "Scenery Shadows", rt, shadows, true);
    sceneryShadows.GetComponent<MeshRenderer>()->shadowsOnly = true;
    // On the scenery's layer, so a view that leaves the scenery out (a bare menu backdrop) drops
    // its shadows with it.
    if (obstacleLayer >= 0) sceneryShadows.SetLayer(obstacleLayer);

    // Markers.
    GameWorld& gw = root.AddComponent<GameWorld>();
    gw.halfSize = Vector2(a.halfX(), a.halfZ());
    gw.healthPrefab = healthPrefab;
    GameObject& spawnRoot = world.CreateGameObject("SpawnPoints", rt);
    for (size_t i = 0; i < a.spawnPoints.size(); ++i) {
        GameObject& s = world.CreateGameObject("Spawn " + std::to_string(i + 1), &spawnRoot.transform());
        s.transform().SetPosition(a.spawnPoints[i] + Vector3(0.f, 0.3f, 0.f));
        s.transform().ReserveChildren(1);  // its health pickup, from the pool
        gw.spawnItems.push_back(&s.AddComponent<SpawnItem>());
    }
    GameObject& wayRoot = world.CreateGameObject("WayPoints", rt);
    for (size_t i = 0; i < a.waypoints.size(); ++i) {
        GameObject& w = world.CreateGameObject("Waypoint " + std::to_string(i + 1), &wayRoot.transform());
        w.transform().SetPosition(a.waypoints[i]);
        gw.wayPointItems.push_back(&w.AddComponent<WayPoint>());
    }
    GameObject& propRoot = world.CreateGameObject("PropSpots", rt);
    for (size_t i = 0; i < a.propSpots.size(); ++i) {
        GameObject& s = world.CreateGameObject("PropSpot " + std::to_string(i + 1), &propRoot.transform());
        s.transform().SetPosition(a.propSpots[i].position);
        s.AddComponent<PropSpot>().kind = a.propSpots[i].kind;
    }

    auto& nav = root.AddComponent<ArenaNavigation>();
    // The raw name, not the capitalised title, links this component to the mesh, so it must equal
    // the key given to NavMesh::Add. Without a mesh, `baked` is not set here.
    nav.navMeshName = a.name;
    if (navMesh) {
        NavMesh::Add(a.name, std::move(navMesh));
        nav.baked = true;
    }

    // Lighting: its own root, switched on with its arena.
    GameObject& lightGo = world.CreateGameObject(title + " Light");
    // Being a separate root, the light does not follow the arena root's active state, so both have
    // to be switched; the returned struct carries the pointer for that.
    lightGo.SetActive(false);
    lightGo.transform().SetEulerAngles(a.light.euler);
    Light& light = lightGo.AddComponent<Light>();
    light.color = a.light.color;
    light.intensity = a.light.intensity;
    light.shadowStrength = a.light.shadowStrength;
    auto& lighting = lightGo.AddComponent<ArenaLighting>();
    lighting.ambient = a.light.ambient;
    lighting.sky = p.sky;
    return {&gw, &lightGo};
}

// ---------------------------------------------------------------------------------------------
// The health pickup: a first-aid box floating on its spawn point, small and green-white for 50,
// larger and red-white with a gold band for 100.

namespace {

std::shared_ptr<Mesh> PickupMesh(bool big) {
    MeshBuilder b;
    const float s = big ? 1.35f : 1.f;
    const Color box = big ? Color{0.93f, 0.2f, 0.2f, 1.f} : Color{0.25f, 0.8f, 0.35f, 1.f};
    const Color cross{1.f, 1.f, 1.f, 1.f};
    b.Box({0.f, 1.1f * s, 0.f}, Vector3(1.2f, 1.2f, 1.2f) * s, box);
    // Each bar is 1.24 long on one axis, so it stands 0.02 out of the 1.2 box on the two faces
    // that axis meets (before scaling). One bar shows on the x faces, one on top and bottom, and
    // the last two cross on the z faces.
    b.Box({0.f, 1.1f * s, 0.f}, Vector3(1.24f, 0.36f, 0.9f) * s, cross);
    b.Box({0.f, 1.1f * s, 0.f}, Vector3(0.36f, 1.24f, 0.9f) * s, cross);
    b.Box({0.f, 1.1f * s, 0.f}, Vector3(0.9f, 0.36f, 1.24f) * s, cross);
    b.Box({0.f, 1.1f * s, 0.f}, Vector3(0.36f, 0.9f, 1.24f) * s, cross);
    if (big) b.Box({0.f, 1.1f * s, 0.f}, Vector3(1.3f, 0.14f, 1.3f) * s, {1.f, 0.82f, 0.2f, 1.f});
    // A soft disc on the ground so the pickup reads from above.
    b.Cylinder({0.f, 0.04f, 0.f}, 1.3f * s, 0.06f, Shade(box, 0.7f), 16);
    return b.Build(big ? "health_big" : "health_small");
}

}  // namespace

// The lookup by name comes first, so later calls return the registered template. The meshes are
// static inside the build function: they are made the first time it runs and then shared by all
// pickups.
const Prefab* HealthPickupPrefab() {
    if (const Prefab* p = Prefabs::Find("HealthPickup")) return p;
    Prefab prefab;
    prefab.name = "HealthPickup";
    prefab.build = [](GameObject& root) {
        static const std::shared_ptr<Mesh> small = PickupMesh(false);
        static const std::shared_ptr<Mesh> big = PickupMesh(true);
        static const int pickupLayer = LayerMask::NameToLayer("Pickup");
        if (pickupLayer >= 0) root.SetLayer(pickupLayer);
        GameObject& model = GameObject::Create("Model", &root.transform());
        auto& filter = model.AddComponent<MeshFilter>(small);
        model.AddComponent<MeshRenderer>(Material::Lit());
        model.AddComponent<Spinner>();
        auto& trigger = root.AddComponent<SphereCollider>();
        trigger.SetTrigger(true);
        trigger.SetRadius(1.8f);
        trigger.SetCenter({0.f, 1.f, 0.f});
        auto& source = root.AddComponent<AudioSource>();
        source.clip = SoundLibrary::Get("pickup_health");
        auto& health = root.AddComponent<Health>();
        health.healthSmall = small;
        health.healthBig = big;
        health.meshFilter = &filter;
    };
    return Prefabs::Register(std::move(prefab));
}

}  // namespace td
