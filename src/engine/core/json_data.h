// Reading JSON data files with errors that say where: every failure names the file and the field,
// for example "data/cars.json: cars[3].wheelRadius: expected a number".
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace td {

class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataNode {
public:
    // A data file is read only if it is a regular file (a link to one will do) of at most this
    // size; a document holds at most kMaxValues values nested at most kMaxDepth deep. Far above
    // the shipped files, and bounding what a damaged file costs to read.
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr size_t kMaxValues = 1u << 18;
    static constexpr int kMaxDepth = 64;

    // Parses a file; `displayName` is how errors name it. Throws DataError.
    static DataNode Load(const std::filesystem::path& file, std::string displayName);
    static DataNode Parse(std::string_view text, std::string displayName);

    // A missing key gives a node that reports "missing" when read.
    DataNode operator[](std::string_view key) const;
    DataNode operator[](size_t index) const;
    DataNode operator[](int index) const { return (*this)[size_t(index)]; }

    bool Exists() const { return json_ != nullptr; }
    bool Has(std::string_view key) const;
    bool IsArray() const { return json_ && json_->is_array(); }
    bool IsObject() const { return json_ && json_->is_object(); }
    // Elements of an array or members of an object; fails on anything else.
    size_t Size() const;
    // Size(), failing when there are more than `most` entries (lists the game pays for per entry).
    size_t SizeAtMost(size_t most) const;
    std::vector<std::string> Keys() const;

    // A finite number no larger than kMaxMagnitude in size.
    static constexpr double kMaxMagnitude = 1e9;
    float Float() const;
    int Int() const;
    bool Bool() const;
    std::string String() const;
    Vector3 Vec3() const;     // [x, y, z]
    Vector2 Vec2() const;     // [x, y]
    Color ToColor() const;    // "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0 … 1

    // With a default when the field is absent (present but of the wrong type still fails).
    float Float(float fallback) const { return Exists() ? Float() : fallback; }
    int Int(int fallback) const { return Exists() ? Int() : fallback; }
    bool Bool(bool fallback) const { return Exists() ? Bool() : fallback; }
    std::string String(std::string fallback) const { return Exists() ? String() : fallback; }

    // For a list of objects: fails on the first entry whose `field` (a string) is empty or
    // repeats an earlier entry's.
    void RequireUniqueField(std::string_view field) const;

    // Throws DataError "<file>: <path>: <problem>".
    [[noreturn]] void Fail(std::string_view problem) const;

    const std::string& path() const { return path_; }
    const std::string& file() const { return *file_; }
    const nlohmann::json* json() const { return json_; }

private:
    DataNode(std::shared_ptr<const nlohmann::json> doc, const nlohmann::json* j, std::shared_ptr<const std::string> file,
             std::string path)
        : doc_(std::move(doc)), json_(j), file_(std::move(file)), path_(std::move(path)) {}
    void Need() const;

    std::shared_ptr<const nlohmann::json> doc_;
    const nlohmann::json* json_ = nullptr;
    std::shared_ptr<const std::string> file_;
    std::string path_;
};

// Where the data files live (the installed data/ unless --data says otherwise).
class DataFiles {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Loads "<root>/<relative>", naming it "<root's folder name>/<relative>" in errors.
    static DataNode Load(std::string_view relative);
    static std::filesystem::path PathOf(std::string_view relative);
};

}  // namespace td
