/*
 * Reads an arena's description into ArenaData and rejects one that breaks its rules, reporting the
 * node at fault through Fail. Load takes size and wall thickness first, then walls, obstacles and
 * prop spots, because the later spawn-point and waypoint checks measure against them. The
 * footprint and height functions hold each obstacle kind's dimensions at scale 1, and the
 * clearance checks here share them with the arena builder's colliders and navigation boxes.
 */
#include "scene/arena_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace td {

namespace {

Vector3 Ground(const DataNode& n) {
    Vector2 v = n.Vec2();
    return {v.x, 0.f, v.y};
}

// Used in both directions, by KindOf and by ObstacleKindName. A new kind needs an entry here, in
// the text of KindOf's message, and in the footprint and height switches below.
const std::pair<const char*, ObstacleKind> kObstacleKinds[] = {
    {"rock", ObstacleKind::Rock}, {"tree", ObstacleKind::Tree},       {"pine", ObstacleKind::Pine},
    {"cactus", ObstacleKind::Cactus}, {"hay", ObstacleKind::Hay},     {"ice", ObstacleKind::Ice},
    {"barrier", ObstacleKind::Barrier}, {"crate", ObstacleKind::Crate}, {"tyres", ObstacleKind::Tyres}};

// This function and StyleOf both end in Fail without a return value, so they depend on Fail not
// returning.
ObstacleKind KindOf(const DataNode& n) {
    const std::string s = n.String();
    for (auto& [name, kind] : kObstacleKinds)
        if (s == name) return kind;
    n.Fail("unknown obstacle kind \"" + s + "\" (rock, tree, pine, cactus, hay, ice, barrier, crate, tyres)");
}

WallStyle StyleOf(const DataNode& n) {
    const std::string s = n.String("wall");
    if (s == "wall") return WallStyle::Wall;
    if (s == "fence") return WallStyle::Fence;
    if (s == "barrier") return WallStyle::Barrier;
    if (s == "ice") return WallStyle::Ice;
    n.Fail("unknown wall style \"" + s + "\" (wall, fence, barrier, ice)");
}

std::string Metres(float d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m", double(d));
    return buf;
}

float Positive(const DataNode& n, float fallback) {
    float v = n.Float(fallback);
    // The negated comparison rejects NaN as well as zero and negative numbers.
    if (!(v > 0.f)) n.Fail("must be greater than 0");
    return v;
}

}  // namespace

const char* ObstacleKindName(ObstacleKind kind) {
    for (auto& [name, k] : kObstacleKinds)
        if (k == kind) return name;
    return "obstacle";
}

// The result's x is the half size along the obstacle's own x axis, its y the half size along z.
// For a tree it covers the trunk, not the crown: 0.6 against a crown radius of at least 1.9, so
// the space under the branches stays open.
Vector2 ObstacleHalfExtents(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Rock: return {1.6f, 1.4f};
        case ObstacleKind::Tree: return {0.6f, 0.6f};
        case ObstacleKind::Pine: return {0.6f, 0.6f};
        case ObstacleKind::Cactus: return {0.5f, 0.5f};
        case ObstacleKind::Hay: return {1.1f, 0.8f};
        case ObstacleKind::Ice: return {1.5f, 1.5f};
        case ObstacleKind::Barrier: return {2.f, 0.5f};
        case ObstacleKind::Crate: return {1.f, 1.f};
        case ObstacleKind::Tyres: return {1.2f, 1.2f};
    }
    return {1.f, 1.f};
}

float ObstacleHeight(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Rock: return 2.2f;
        case ObstacleKind::Tree: return 6.f;
        case ObstacleKind::Pine: return 7.f;
        case ObstacleKind::Cactus: return 3.5f;
        case ObstacleKind::Hay: return 1.6f;
        case ObstacleKind::Ice: return 2.4f;
        case ObstacleKind::Barrier: return 1.1f;
        case ObstacleKind::Crate: return 2.f;
        case ObstacleKind::Tyres: return 1.f;
    }
    return 1.f;
}

float FootprintClearance(const ArenaObstacle& o, const Vector3& p) {
    // Into the obstacle's own axes, then the distance to its box on the ground.
    const float rad = o.yaw * 3.14159265f / 180.f;
    const float dx = p.x - o.position.x, dz = p.z - o.position.z;
    const float lx = dx * std::cos(rad) - dz * std::sin(rad);
    const float lz = dx * std::sin(rad) + dz * std::cos(rad);
    const Vector2 h = ObstacleHalfExtents(o.kind) * o.scale;
    const float ox = std::abs(lx) - h.x, oz = std::abs(lz) - h.y;
    // Inside the box both terms are zero or less, and the larger one is minus the distance to the
    // nearest side. For an unturned crate of half size 1, an offset of (4, 5) gives ox 3, oz 4 and
    // clearance 5, while (0.5, 0) gives -0.5.
    if (ox <= 0.f && oz <= 0.f) return std::max(ox, oz);
    return std::sqrt(std::max(ox, 0.f) * std::max(ox, 0.f) + std::max(oz, 0.f) * std::max(oz, 0.f));
}

// Distance to the nearest point of the centre line, less half the thickness, so the ends count as
// rounded and a negative result means inside. For a 1 m thick wall from (0, 0) to (10, 0), the
// point (13, 4) clamps t to 1 and gives 5 - 0.5 = 4.5.
float FootprintClearance(const ArenaWall& w, const Vector3& p) {
    const Vector2 a{w.from.x, w.from.z}, b{w.to.x, w.to.z}, q{p.x, p.z};
    const Vector2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.f ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(q - (a + ab * t)) - w.thickness * 0.5f;
}

ArenaData ArenaData::Load(const DataNode& root) {
    ArenaData a;
    a.file = root.file();
    a.name = root["name"].String();
    a.size = root["size"].Vec2();
    if (a.size.x < 40.f || a.size.y < 40.f) root["size"].Fail("an arena needs at least 40 x 40 m");
    if (a.size.x > kMaxSide || a.size.y > kMaxSide)
        root["size"].Fail("an arena is at most " + Metres(kMaxSide) + " a side");
    a.wallHeight = Positive(root["wallHeight"], 3.f);
    a.wallThickness = Positive(root["wallThickness"], 2.f);

    const DataNode pal = root["palette"];
    ArenaPalette& p = a.palette;
    p.ground = pal["ground"].ToColor();
    p.groundEdge = pal["groundEdge"].ToColor();
    p.wall = pal["wall"].ToColor();
    p.wallTrim = pal["wallTrim"].ToColor();
    p.rock = pal["rock"].ToColor();
    p.rockDark = pal["rockDark"].ToColor();
    p.foliage = pal["foliage"].ToColor();
    p.foliageDark = pal["foliageDark"].ToColor();
    p.trunk = pal["trunk"].ToColor();
    p.accent = pal["accent"].ToColor();
    p.accentDark = pal["accentDark"].ToColor();
    p.barrier = pal["barrier"].ToColor();
    p.barrierStripe = pal["barrierStripe"].ToColor();
    p.sky = pal["sky"].ToColor();

    const DataNode light = root["light"];
    a.light.color = light["color"].ToColor();
    a.light.intensity = Positive(light["intensity"], 1.f);
    a.light.euler = light["euler"].Vec3();
    a.light.shadowStrength = std::clamp(light["shadowStrength"].Float(0.6f), 0.f, 1.f);
    a.light.ambient = light["ambient"].ToColor();

    if (root.Has("nav")) {
        const DataNode nav = root["nav"];
        a.navStep = Positive(nav["step"], a.navStep);
        a.navSlope = Positive(nav["slope"], a.navSlope);
        a.navCellSize = Positive(nav["cellSize"], a.navCellSize);
    }
    // Cells are rounded up per side: 100 x 80 m at 0.5 m gives 200 x 160 = 32000. The check runs
    // with or without a nav node; without one the failure is reported on the arena's size.
    const double cells = std::ceil(double(a.size.x) / a.navCellSize) * std::ceil(double(a.size.y) / a.navCellSize);
    if (cells > double(kMaxNavCells))
        (root.Has("nav") ? root["nav"]["cellSize"] : root["size"])
            .Fail(Concat("navigation cells of ", a.navCellSize, " m make ", static_cast<long long>(cells),
                         " over the arena, more than the ", kMaxNavCells, " the game can use"));

    const float hx = a.halfX(), hz = a.halfZ();
    // Tests the point alone, not an item's extent, so with margin 0 an obstacle centred on the
    // edge passes.
    auto inside = [&](const DataNode& n, const Vector3& pos, float margin) {
        if (std::abs(pos.x) > hx - margin || std::abs(pos.z) > hz - margin)
            n.Fail("lies outside the arena's " + Metres(a.size.x) + " x " + Metres(a.size.y) +
                   " (keeping " + Metres(margin) + " from the outer wall)");
    };

    if (root.Has("patches")) {
        const DataNode list = root["patches"];
        for (size_t i = 0; i < list.SizeAtMost(kMaxOtherEntries); ++i) {
            const DataNode n = list[i];
            a.patches.push_back({Ground(n["at"]), n["size"].Vec2(), n["yaw"].Float(0.f), n["color"].ToColor()});
        }
    }

    const DataNode walls = root["walls"];
    for (size_t i = 0; i < walls.SizeAtMost(kMaxOtherEntries); ++i) {
        const DataNode n = walls[i];
        ArenaWall w;
        w.from = Ground(n["from"]);
        w.to = Ground(n["to"]);
        w.style = StyleOf(n["style"]);
        // The style has to be read first, since fences default to lower and thinner walls: 1.4 and
        // 0.4 m against 2 and 1.
        w.height = Positive(n["height"], w.style == WallStyle::Fence ? 1.4f : 2.f);
        w.thickness = Positive(n["thickness"], w.style == WallStyle::Fence ? 0.4f : 1.f);
        // Kept so that the spawn-point and waypoint messages below can name this wall.
        w.field = n.path();
        // The minimum length also keeps the direction between the ends defined, which the builder
        // needs for the wall's yaw.
        if (glm::length(w.to - w.from) < 1.f) n.Fail("a wall needs at least 1 m between from and to");
        inside(n["from"], w.from, 0.f);
        inside(n["to"], w.to, 0.f);
        a.walls.push_back(w);
    }

    const DataNode obstacles = root["obstacles"];
    for (size_t i = 0; i < obstacles.SizeAtMost(kMaxObstacles); ++i) {
        const DataNode n = obstacles[i];
        ArenaObstacle o;
        o.kind = KindOf(n["kind"]);
        o.position = Ground(n["at"]);
        o.yaw = n["yaw"].Float(0.f);
        o.scale = Positive(n["scale"], 1.f);
        o.field = n.path();
        inside(n["at"], o.position, 0.f);
        a.obstacles.push_back(o);
    }

    const DataNode spots = root["propSpots"];
    for (size_t i = 0; i < spots.SizeAtMost(kMaxOtherEntries); ++i) {
        const DataNode n = spots[i];
        ArenaPropSpot s{n["kind"].String(), Ground(n["at"])};
        inside(n["at"], s.position, 1.f);
        a.propSpots.push_back(s);
    }

    // Spawn points: spread out, clear of walls, obstacles and prop spots.
    const DataNode spawns = root["spawnPoints"];
    // Called for its limit check; the result is not needed, as Size is read below.
    spawns.SizeAtMost(kMaxOtherEntries);
    if (int(spawns.Size()) < kMinSpawnPoints)
        spawns.Fail("needs at least " + std::to_string(kMinSpawnPoints) + " spawn points, has " +
                    std::to_string(spawns.Size()));
    for (size_t i = 0; i < spawns.Size(); ++i) {
        const DataNode n = spawns[i];
        const Vector3 pos = Ground(n);
        // Half the wall thickness equals the strip of floor that the navigation bake's outer walls
        // cover, so the clearance is counted from the edge of that strip.
        inside(n, pos, a.wallThickness * 0.5f + kSpawnClearance);
        for (const ArenaObstacle& o : a.obstacles)
            if (FootprintClearance(o, pos) < kSpawnClearance)
                n.Fail("too close to " + o.field + " (" + Metres(std::max(FootprintClearance(o, pos), 0.f)) +
                       ", needs " + Metres(kSpawnClearance) + ")");
        for (const ArenaWall& w : a.walls)
            if (FootprintClearance(w, pos) < kSpawnClearance)
                n.Fail("too close to " + w.field + " (needs " + Metres(kSpawnClearance) + ")");
        // A prop spot is a bare point here, with no footprint to measure from, so it is given 1 m
        // more.
        for (size_t s = 0; s < a.propSpots.size(); ++s)
            if (glm::length(a.propSpots[s].position - pos) < kSpawnClearance + 1.f)
                n.Fail("too close to propSpots[" + std::to_string(s) + "]");
        // Compares with the points accepted so far, which covers each pair once; the message names
        // the earlier point.
        for (size_t j = 0; j < a.spawnPoints.size(); ++j) {
            const float d = glm::length(a.spawnPoints[j] - pos);
            if (d < kMinSpawnGap)
                n.Fail(Metres(d) + " from spawnPoints[" + std::to_string(j) + "], closer than " +
                       Metres(kMinSpawnGap));
        }
        a.spawnPoints.push_back(pos);
    }

    const DataNode points = root["waypoints"];
    points.SizeAtMost(kMaxWaypoints);
    if (int(points.Size()) < kMinWaypoints)
        points.Fail("needs at least " + std::to_string(kMinWaypoints) + " waypoints, has " +
                    std::to_string(points.Size()));
    for (size_t i = 0; i < points.Size(); ++i) {
        const DataNode n = points[i];
        const Vector3 pos = Ground(n);
        // Waypoints keep 1 m from walls and obstacles but, unlike spawn points, are not checked
        // against prop spots or each other.
        inside(n, pos, a.wallThickness * 0.5f + 1.f);
        for (const ArenaObstacle& o : a.obstacles)
            if (FootprintClearance(o, pos) < 1.f) n.Fail("inside or against " + o.field);
        for (const ArenaWall& w : a.walls)
            if (FootprintClearance(w, pos) < 1.f) n.Fail("inside or against " + w.field);
        a.waypoints.push_back(pos);
    }
    return a;
}

ArenaData ArenaData::LoadNamed(const std::string& name) { return Load(DataFiles::Load("arenas/" + name + ".json")); }

}  // namespace td
