// An arena as its data file describes it: ground, walls, obstacles, spots for explosive props,
// spawn points, waypoints, light and palette. Loading checks the layout (spawn points clear of
// obstacles and of each other, enough waypoints) and stops on the first problem with a line
// naming the file and field.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace td {

// Things that stand on the ground and block cars and bullets.
enum class ObstacleKind { Rock, Tree, Pine, Cactus, Hay, Ice, Barrier, Crate, Tyres };

struct ArenaObstacle {
    ObstacleKind kind = ObstacleKind::Rock;
    Vector3 position{0.f};  // on the ground (y = 0)
    float yaw = 0.f;
    float scale = 1.f;
    std::string field;      // where it came from, for error lines
};

enum class WallStyle { Wall, Fence, Barrier, Ice };

// A straight wall from `from` to `to` on the ground.
struct ArenaWall {
    Vector3 from{0.f}, to{0.f};
    WallStyle style = WallStyle::Wall;
    float height = 2.f;
    float thickness = 1.f;
    std::string field;
};

struct ArenaPropSpot {
    std::string kind;  // "barrel", "crate", "drum", "snowman"
    Vector3 position{0.f};
};

struct ArenaPatch {  // a flat patch of ground colour (paths, ponds, sand)
    Vector3 center{0.f};
    Vector2 size{0.f};
    float yaw = 0.f;
    Color color;
};

struct ArenaPalette {
    Color ground, groundEdge, wall, wallTrim, rock, rockDark, foliage, foliageDark, trunk, accent, accentDark,
        barrier, barrierStripe, sky;
};

struct ArenaLight {
    Color color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    Vector3 euler{50.f, 150.f, 0.f};
    float shadowStrength = 0.6f;
    Color ambient{0.5f, 0.52f, 0.58f, 1.f};
};

struct ArenaData {
    std::string name;   // "grass", "snow", "desert"
    std::string file;   // as errors name it
    Vector2 size{120.f, 120.f};
    float wallHeight = 3.f;
    float wallThickness = 2.f;
    ArenaPalette palette;
    ArenaLight light;
    std::vector<ArenaPatch> patches;
    std::vector<ArenaWall> walls;
    std::vector<ArenaObstacle> obstacles;
    std::vector<ArenaPropSpot> propSpots;
    std::vector<Vector3> spawnPoints;
    std::vector<Vector3> waypoints;
    float navStep = 0.4f;
    float navSlope = 40.f;
    float navCellSize = 0.4f;

    // What a start can afford: an arena's lists, its size and its navigation grid (cells a side
    // squared) are bounded far above the shipped arenas.
    static constexpr size_t kMaxObstacles = 1024;
    static constexpr size_t kMaxWaypoints = 1024;
    static constexpr size_t kMaxOtherEntries = 256;  // patches, walls, prop spots, spawn points
    static constexpr float kMaxSide = 1000.f;
    static constexpr long long kMaxNavCells = 1'000'000;

    static constexpr int kMinSpawnPoints = 12;
    static constexpr int kMinWaypoints = 16;
    static constexpr float kMinSpawnGap = 8.f;
    // A car at a spawn point keeps this much room to every obstacle and prop spot.
    static constexpr float kSpawnClearance = 2.5f;

    // Reads and checks; throws DataError naming file and field.
    static ArenaData Load(const DataNode& root);
    // data/arenas/<name>.json through DataFiles.
    static ArenaData LoadNamed(const std::string& name);

    float halfX() const { return size.x * 0.5f; }
    float halfZ() const { return size.y * 0.5f; }
};

// How far the point is outside the obstacle's footprint on the ground (negative inside).
float FootprintClearance(const ArenaObstacle& o, const Vector3& p);
float FootprintClearance(const ArenaWall& w, const Vector3& p);
// The kind's name in the arena files ("tree").
const char* ObstacleKindName(ObstacleKind kind);
// Footprint of an obstacle kind at scale 1: half sizes on x and z of its blocking box.
Vector2 ObstacleHalfExtents(ObstacleKind kind);
float ObstacleHeight(ObstacleKind kind);

}  // namespace td
