/*
 * Turns JSON text into a tree of located nodes and reads typed values out of it, throwing
 * DataError with the file and field path when something does not fit. Loading reads the text,
 * checks its shape, parses it once, and hands back a root node. Indexing a node yields another
 * that shares the same parsed document and file name and carries a longer path. A key or index
 * that is not there yields a node without a value, so the error waits until it is read. DataFiles
 * supplies the folder that relative names are resolved against.
 */
#include "engine/core/json_data.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "platform/regular_file.h"

namespace td {

using Json = nlohmann::json;

namespace {
// The wording completes "expected ..., found ...". Floats read as "a number" and whole literals as
// "an integer", so Int() can report 2.5 as "expected an integer, found a number".
const char* TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "an array";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "something else";
    }
}
// "line L, column C (after "key"): " for the first number literal outside strings that reads as
// infinity, or "" when there is none.
std::string WhereNumberOverflows(std::string_view text) {
    int line = 1;
    size_t lineStart = 0;
    std::string lastKey;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '"') {
            // Steps past the opening quote. The scan stops on the closing one, which the outer
            // loop then passes; an escape takes two characters, so an escaped quote does not end
            // the string.
            size_t start = ++i;
            while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
            // This holds the last string of any kind, key or value. The min() is needed because a
            // backslash at the very end moves i beyond the text.
            lastKey = std::string(text.substr(start, std::min(i, text.size()) - start));
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t start = i;
            while (i < text.size() && std::strchr("+-.eE0123456789", text[i])) ++i;
            std::string token(text.substr(start, i - start));
            if (!std::isfinite(std::strtod(token.c_str(), nullptr)))
                return Concat("line ", line, ", column ", start - lineStart + 1, " (after \"", lastKey, "\"): ");
            // The loop's own ++i would otherwise skip the character that ended the number, which
            // may be the newline that the line count needs.
            --i;
        }
    }
    return {};
}

// Refuses, before anything is built, a text with more values or deeper nesting than a data file
// may have: the parsed tree costs tens of bytes per value.
void CheckShape(std::string_view text, const std::string& file) {
    // The root, one more after each comma, and the first entry of every list or object not empty.
    size_t values = 1;
    int depth = 0, line = 1;
    bool opened = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // Only the first non-blank character after an opening bracket gets here with the flag set,
        // so [] adds nothing. In [1, {"a": 2}] the count goes 1 for the root, 2 at the 1, 3 at the
        // comma and 4 at the "a", matching its four values.
        if (opened && c != ']' && c != '}') ++values;
        opened = false;
        switch (c) {
            case '"':
                // String contents are skipped whole, so commas and brackets inside them count
                // neither as values nor as nesting.
                for (++i; i < text.size() && text[i] != '"'; ++i)
                    if (text[i] == '\\') ++i;
                break;
            case '[':
            case '{':
                opened = true;
                // Depth 64 still passes and the 65th open bracket is refused. Brackets are not
                // matched by kind here; the parser rejects a mismatch afterwards.
                if (++depth > DataNode::kMaxDepth)
                    throw DataError(Concat(file, ": line ", line, ": nested more than ", DataNode::kMaxDepth, " deep"));
                break;
            case ']':
            case '}': --depth; break;
            case ',': ++values; break;
            default: break;
        }
        if (values > DataNode::kMaxValues)
            throw DataError(Concat(file, ": line ", line, ": more than ", DataNode::kMaxValues,
                                   " values, more than a data file may hold"));
    }
}

}  // namespace

// The name is put in shared storage first, because the shape check, the error handlers and the
// nodes made later all use it.
DataNode DataNode::Parse(std::string_view text, std::string displayName) {
    auto file = std::make_shared<const std::string>(std::move(displayName));
    CheckShape(text, *file);
    try {
        auto doc = std::make_shared<const Json>(Json::parse(text.begin(), text.end()));
        // Nodes keep raw pointers into the tree, valid only while the document lives. Each node
        // therefore also holds the shared pointer, and a child may outlive the root node it came
        // from.
        const Json* root = doc.get();
        return DataNode(doc, root, file, "");
    } catch (const Json::parse_error& e) {
        // nlohmann's message already carries "line L, column C"; keep only its readable tail.
        std::string what = e.what();
        // The library's text starts with a bracketed identifier ending in "] ", so the readable
        // part begins two characters after the match. Without a match the whole message is kept.
        size_t cut = what.find("] ");
        throw DataError(Concat(*file, ": ", cut == std::string::npos ? what : what.substr(cut + 2)));
    } catch (const Json::exception&) {
        // A number past what a double holds (1e999): the parser names no place, so find it.
        throw DataError(Concat(*file, ": ", WhereNumberOverflows(text), "number too large"));
    }
}

DataNode DataNode::Load(const std::filesystem::path& path, std::string displayName) {
    std::string text, problem;
    switch (platform::ReadRegularFile(path, {kMaxFileBytes, true}, text, problem)) {
        case platform::ReadOutcome::Read: break;
        case platform::ReadOutcome::Missing: throw DataError(Concat(displayName, ": cannot be read"));
        case platform::ReadOutcome::Failed:
        case platform::ReadOutcome::NotRegular:
        case platform::ReadOutcome::TooLarge: throw DataError(Concat(displayName, ": cannot be read: ", problem));
    }
    return Parse(text, std::move(displayName));
}

// An empty path marks the root, where the path part is left out. Since this never returns, readers
// such as Int() can end on it without a return value.
void DataNode::Fail(std::string_view problem) const {
    if (path_.empty()) throw DataError(Concat(*file_, ": ", problem));
    throw DataError(Concat(*file_, ": ", path_, ": ", problem));
}

void DataNode::Need() const {
    if (!json_) Fail("missing");
}

// Only the last step may be absent. Going on from an absent node fails at once and names that
// node: with no "wheel" in cars[3], asking for its "radius" reports "cars[3].wheel: missing".
DataNode DataNode::operator[](std::string_view key) const {
    std::string p = path_.empty() ? std::string(key) : Concat(path_, ".", key);
    if (!json_) Fail("missing");
    if (!json_->is_object()) Fail(Concat("expected an object, found ", TypeName(*json_)));
    auto it = json_->find(key);
    // A key whose value is null still gets a non-null pointer. It counts as existing, so the
    // fallback readers fail on it with "found null" instead of using their default.
    return DataNode(doc_, it == json_->end() ? nullptr : &*it, file_, std::move(p));
}

DataNode DataNode::operator[](size_t index) const {
    std::string p = Concat(path_, "[", index, "]");
    Need();
    if (!json_->is_array()) Fail(Concat("expected an array, found ", TypeName(*json_)));
    return DataNode(doc_, index < json_->size() ? &(*json_)[index] : nullptr, file_, std::move(p));
}

bool DataNode::Has(std::string_view key) const {
    return json_ && json_->is_object() && json_->find(key) != json_->end();
}

size_t DataNode::SizeAtMost(size_t most) const {
    size_t n = Size();
    if (n > most) Fail(Concat("has ", n, " entries, more than the ", most, " the game can use"));
    return n;
}

size_t DataNode::Size() const {
    Need();
    // The type check is needed because the library's size() also answers for other types: 0 for
    // null and 1 for a string or number.
    if (!json_->is_array() && !json_->is_object()) Fail(Concat("expected an array, found ", TypeName(*json_)));
    return json_->size();
}

std::vector<std::string> DataNode::Keys() const {
    Need();
    if (!json_->is_object()) Fail(Concat("expected an object, found ", TypeName(*json_)));
    std::vector<std::string> keys;
    // The library's default object type is an ordered map, so keys come out sorted, not in the
    // order the file lists them.
    for (auto it = json_->begin(); it != json_->end(); ++it) keys.push_back(it.key());
    return keys;
}

float DataNode::Float() const {
    Need();
    if (!json_->is_number()) Fail(Concat("expected a number, found ", TypeName(*json_)));
    // Read as a double so that the range is tested before narrowing; 1e39, for instance, does not
    // fit a float. Integer literals are accepted too.
    double v = json_->get<double>();
    if (!std::isfinite(v)) Fail("expected a finite number");
    // Far above any tuning value; beyond it a float loses whole units or turns into infinity.
    if (std::fabs(v) > kMaxMagnitude) Fail(Concat("number too large (at most ", kMaxMagnitude, " in size)"));
    return float(v);
}

int DataNode::Int() const {
    Need();
    if (json_->is_number_integer() || json_->is_number_unsigned()) {
        auto v = json_->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) Fail("integer out of range");
        return int(v);
    }
    if (json_->is_number_float()) {
        double v = json_->get<double>();
        // A whole number written as a float is accepted: 3.0 gives 3, while 2.5 falls through to
        // the error. The 2e9 bound lies below INT32_MAX, which keeps the cast defined.
        if (v == std::floor(v) && std::fabs(v) < 2e9) return int(v);
    }
    Fail(Concat("expected an integer, found ", TypeName(*json_)));
}

void DataNode::RequireUniqueField(std::string_view field) const {
    std::vector<std::string> seen;
    for (size_t i = 0; i < Size(); ++i) {
        DataNode entry = (*this)[i];
        std::string value = entry[field].String();
        if (value.empty()) entry[field].Fail("must not be empty");
        // One value is stored per entry, so j is also the earlier entry's index. If the third
        // entry repeats the first, the error is placed at [2] and says "also at [0]". The pairwise
        // comparison grows with the square of the list length.
        for (size_t j = 0; j < seen.size(); ++j)
            if (seen[j] == value) entry[field].Fail(Concat("\"", value, "\" is listed twice (also at [", j, "])"));
        seen.push_back(std::move(value));
    }
}

bool DataNode::Bool() const {
    Need();
    if (!json_->is_boolean()) Fail(Concat("expected true or false, found ", TypeName(*json_)));
    return json_->get<bool>();
}

std::string DataNode::String() const {
    Need();
    if (!json_->is_string()) Fail(Concat("expected a string, found ", TypeName(*json_)));
    return json_->get<std::string>();
}

Vector3 DataNode::Vec3() const {
    Need();
    if (!json_->is_array() || json_->size() != 3) Fail("expected [x, y, z]");
    // Components go through indexing and Float(), so a bad one is reported by its own path, such
    // as "spawn[1]". Braces evaluate left to right, so the first bad component is the one named.
    return {(*this)[size_t(0)].Float(), (*this)[size_t(1)].Float(), (*this)[size_t(2)].Float()};
}

Vector2 DataNode::Vec2() const {
    Need();
    if (!json_->is_array() || json_->size() != 2) Fail("expected [x, y]");
    return {(*this)[size_t(0)].Float(), (*this)[size_t(1)].Float()};
}

Color DataNode::ToColor() const {
    Need();
    if (json_->is_string()) {
        Color c;
        if (!Color::FromHex(json_->get<std::string>().c_str(), c)) Fail("expected a colour like \"#a0c4ff\"");
        return c;
    }
    if (json_->is_array() && (json_->size() == 3 || json_->size() == 4)) {
        // Three entries mean opaque: [1, 0.5, 0] gets alpha 1.
        Color c{(*this)[size_t(0)].Float(), (*this)[size_t(1)].Float(), (*this)[size_t(2)].Float(),
                json_->size() == 4 ? (*this)[size_t(3)].Float() : 1.f};
        return c;
    }
    Fail("expected a colour like \"#a0c4ff\" or [r, g, b]");
}

namespace {
std::filesystem::path& RootPath() {
    // Built on first use, so it is ready even if another static initialiser asks for it. Returning
    // a reference lets SetRoot() replace the one shared value.
    static std::filesystem::path root = "data";
    return root;
}
}  // namespace

void DataFiles::SetRoot(std::filesystem::path root) { RootPath() = std::move(root); }
const std::filesystem::path& DataFiles::Root() { return RootPath(); }

std::filesystem::path DataFiles::PathOf(std::string_view relative) { return RootPath() / std::string(relative); }

DataNode DataFiles::Load(std::string_view relative) {
    std::filesystem::path root = RootPath();
    // Normalising first makes "assets/../data" show as "data" in errors. This name is for display
    // only; the file is opened through the root as given.
    std::string folder = root.lexically_normal().filename().string();
    // A root with a trailing slash has an empty last part, so "game/data/" takes its name from the
    // parent path, "game/data", giving "data".
    if (folder.empty()) folder = root.lexically_normal().parent_path().filename().string();
    // Reached when there is no folder name to show, as with "/" or an empty root.
    if (folder.empty()) folder = "data";
    return DataNode::Load(root / std::string(relative), Concat(folder, "/", relative));
}

}  // namespace td
