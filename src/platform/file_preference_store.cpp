#include "platform/file_preference_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/regular_file.h"
#include "platform/services.h"

namespace td::platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A value as a log line can show it: short, printable ASCII, everything else escaped.
std::string Shown(std::string_view raw) {
    // The limit counts input bytes, not output: 48 bytes that all need escaping become 192
    // characters.
    constexpr size_t kMax = 48;
    std::string out;
    for (size_t i = 0; i < raw.size() && i < kMax; ++i) {
        // Without the cast a byte such as 0xe9 could be a negative char and print as ffffffe9.
        unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (raw.size() > kMax) out += "... (" + std::to_string(raw.size()) + " bytes)";
    return out;
}

// Finds the extent of tokens without decoding them. The position only moves forward, and after a
// failure it stays where scanning stopped, which is what ReadObject reports as the byte.
struct Scanner {
    std::string_view text;
    size_t at = 0;

    void SkipSpace() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    }
    bool Eat(char c) {
        SkipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // A string token from its opening quote to its closing one, escapes skipped, bytes unchecked.
    bool StringToken(std::string_view& out) {
        size_t start = at;
        if (at >= text.size() || text[at] != '"') return false;
        for (++at; at < text.size(); ++at) {
            if (text[at] == '\\') {
                // Steps onto the escaped character and the loop steps past it, so an escaped quote
                // does not end the string.
                ++at;
            } else if (text[at] == '"') {
                ++at;
                out = text.substr(start, at - start);
                return true;
            }
        }
        return false;
    }
    // One value's extent: a string, a bracketed array or object, or a bare word up to the next
    // separator. Its content is judged later, on its own.
    bool ValueToken(std::string_view& out) {
        SkipSpace();
        if (at >= text.size()) return false;
        if (text[at] == '"') return StringToken(out);
        size_t start = at;
        if (text[at] == '[' || text[at] == '{') {
            // Both bracket kinds share one counter: {"a":[1]} goes 1, 2, 1, 0 and ends there. A
            // mismatched pair such as [} also gets through here and is refused by the parser in
            // ReadValue.
            int depth = 0;
            while (at < text.size()) {
                char c = text[at];
                if (c == '"') {
                    // Strings inside are skipped whole, so a bracket in quoted text does not
                    // change the depth.
                    std::string_view skipped;
                    if (!StringToken(skipped)) return false;
                    continue;
                }
                if (c == '[' || c == '{') ++depth;
                if (c == ']' || c == '}') --depth;
                ++at;
                if (depth == 0) break;
            }
            if (depth != 0) return false;
        } else {
            while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ' ' && text[at] != '\n' &&
                   text[at] != '\r' && text[at] != '\t')
                ++at;
        }
        out = text.substr(start, at - start);
        // A bare word can be empty, as in "a":, where the comma follows at once; that counts as no
        // value and fails the whole object.
        return !out.empty();
    }
};

// One value into the store's types; an empty problem means it was read.
std::string ReadValue(std::string_view token, MemoryPreferenceStore::Value& out) {
    json v;
    try {
        // The parser throws out_of_range for a number such as 1e999. That type derives from
        // json::exception, so its handler has to stand first to give the more exact message.
        v = json::parse(token);
    } catch (const json::out_of_range&) {
        return "a number too large to hold";
    } catch (const json::exception&) {
        return token.front() == '"' ? "text that is not valid UTF-8 or has a broken escape" : "not a readable value";
    }
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // Tested while still unsigned: 18446744073709551615 read as a long long would turn into -1
        // and slip through the range check below.
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT32_MAX)) return "a whole number too large to hold";
        long long n = v.get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) return "a whole number too large to hold";
        out = int(n);
    } else if (v.is_number_float()) {
        // A number can fit a double and not a float: 1e39 becomes infinity here and is refused.
        float f = float(v.get<double>());
        if (!std::isfinite(f)) return "a number too large to hold";
        out = f;
    } else if (v.is_string()) {
        out = v.get<std::string>();
    } else {
        // Reached by true, false, null, arrays and objects.
        return "not a number or text";
    }
    return {};
}

}  // namespace

bool FilePreferenceStore::ReadObject(std::string_view text, std::map<std::string, Value>& into, std::string& problem,
                                     const BadKey& badKey) {
    // A byte-order mark some editors write first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Scanner s{text};
    std::map<std::string, Value> read;
    struct Bad {
        std::string key, shown, problem;
    };
    std::vector<Bad> bad;
    auto where = [&] { return " at byte " + std::to_string(s.at); };
    if (!s.Eat('{')) {
        problem = "it is not a JSON object";
        return false;
    }
    if (!s.Eat('}')) {
        for (;;) {
            s.SkipSpace();
            std::string_view keyToken, valueToken;
            if (!s.StringToken(keyToken)) {
                problem = "a key was expected" + where();
                return false;
            }
            if (!s.Eat(':')) {
                problem = "':' was expected" + where();
                return false;
            }
            if (!s.ValueToken(valueToken)) {
                problem = "a value was expected" + where();
                return false;
            }
            std::string key;
            try {
                key = json::parse(keyToken).get<std::string>();
            } catch (const json::exception&) {
                bad.push_back({Shown(keyToken), Shown(valueToken), "the key itself is not valid text"});
                key.clear();
            }
            if (!key.empty() || keyToken == "\"\"") {
                Value value;
                std::string why = ReadValue(valueToken, value);
                if (why.empty())
                    read[key] = std::move(value);
                else
                    bad.push_back({key, Shown(valueToken), why});
            }
            if (s.Eat(',')) continue;
            if (s.Eat('}')) break;
            problem = "',' or '}' was expected" + where();
            return false;
        }
    }
    s.SkipSpace();
    // NUL bytes after the object (a file padded out after a crash) end it, as they end a data file.
    if (s.at != text.size() && text[s.at] != '\0') {
        problem = "there is more after the object" + where();
        return false;
    }
    for (auto& [key, value] : read) into[key] = std::move(value);
    if (badKey)
        for (const Bad& b : bad) badKey(b.key, b.shown, b.problem);
    return true;
}

fs::path FilePreferenceStore::DefaultFolder() {
    // A variable that is set but empty counts as unset. With neither variable the folder is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "turret-derby";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "turret-derby";
    return fs::path(".turret-derby");
}

fs::path FilePreferenceStore::backupFile() const {
    fs::path bak = file_;
    bak += ".bak";
    return bak;
}

FilePreferenceStore::FilePreferenceStore(fs::path folder) : folder_(std::move(folder)), file_(folder_ / "prefs.json") {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        block_ = Block::CannotCreate;
        blockReason_ = ec.message();
        Log(2, "the profile folder " + folder_.string() + " cannot be created (" + ec.message() +
                   "); progress will not be saved");
    } else {
        std::string lockPath = (folder_ / "prefs.lock").string();
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        int err = errno;
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd_ = fd;
            if (::access(folder_.c_str(), W_OK) != 0) {
                block_ = Block::ReadOnlyFolder;
                blockReason_ = std::strerror(errno);
            }
        } else if (fd >= 0) {
            ::close(fd);
            MarkInUse();
        } else {
            block_ = Block::ReadOnlyFolder;
            blockReason_ = std::strerror(err);
        }
        if (block_ == Block::ReadOnlyFolder)
            Log(1, "the profile folder " + folder_.string() + " is read-only (" + blockReason_ +
                       "); progress will not be saved");
    }
    if (block_ == Block::None) RemoveStrayTemporaries();
    Load();
}

// Temporary files a killed save left behind. Holding the lock, no other game is writing one;
// unlink removes a link itself, never what it points at.
void FilePreferenceStore::RemoveStrayTemporaries() {
    const std::string tmp = file_.filename().string() + ".tmp";
    const std::string bakTmp = backupFile().filename().string() + ".tmp";
    std::error_code ec;
    std::vector<fs::path> stray;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(tmp, 0) == 0 || name.rfind(bakTmp, 0) == 0) stray.push_back(it->path());
    }
    for (const fs::path& p : stray) ::unlink(p.c_str());
}

void FilePreferenceStore::SetInt(const std::string& key, int value) {
    carried_.erase(key);
    MemoryPreferenceStore::SetInt(key, value);
}

void FilePreferenceStore::SetFloat(const std::string& key, float value) {
    carried_.erase(key);
    MemoryPreferenceStore::SetFloat(key, value);
}

void FilePreferenceStore::SetString(const std::string& key, const std::string& value) {
    carried_.erase(key);
    MemoryPreferenceStore::SetString(key, value);
}

void FilePreferenceStore::MarkInUse() {
    if (block_ != Block::None) return;
    block_ = Block::InUse;
    Log(1, "another Turret Derby is using the profile at " + folder_.string() + "; this one will not save progress");
}

FilePreferenceStore::~FilePreferenceStore() {
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
    }
}

std::string FilePreferenceStore::SavingProblem() const {
    switch (block_) {
        case Block::None: return {};
        case Block::InUse:
            return "Another Turret Derby is using this profile; progress in this window will not be saved";
        case Block::ReadOnlyFolder:
            return "The profile folder is read-only; progress in this window will not be saved";
        case Block::CannotCreate:
            return "The profile folder cannot be created; progress in this window will not be saved";
        case Block::Unreadable:
            return "Your saved progress cannot be read (" + blockReason_ + "); this window plays without saving";
    }
    return {};
}

FilePreferenceStore::ReadResult FilePreferenceStore::ReadFile(const fs::path& path, std::string& problem) {
    // Only a regular file, never through a link, non-blocking (a pipe or a device in its place
    // must never hang us) and of bounded size.
    std::string text;
    switch (ReadRegularFile(path, {kMaxFileBytes, false}, text, problem)) {
        case ReadOutcome::Read: break;
        case ReadOutcome::Missing: return ReadResult::Missing;
        case ReadOutcome::TooLarge: return ReadResult::TooLarge;
        case ReadOutcome::NotRegular: return ReadResult::NotRegular;
        case ReadOutcome::Failed: return ReadResult::Unreadable;
    }
    const std::string shownFile = path.filename().string();
    std::map<std::string, Value> read;
    if (!ReadObject(text, read, problem, [&](const std::string& key, const std::string& shown, const std::string& why) {
            Log(1, "saved preference \"" + key + "\" in " + shownFile + " is " + why + " (" + shown +
                       "); using its default");
        }))
        return ReadResult::NotJson;
    for (auto& [key, value] : read) {
        carried_.insert(key);
        values_[key] = std::move(value);
    }
    return ReadResult::Loaded;
}

void FilePreferenceStore::Load() {
    std::string problem;
    ReadResult result = ReadFile(file_, problem);
    if (result == ReadResult::Loaded) return;
    if (result == ReadResult::Unreadable || result == ReadResult::NotRegular) {
        // Nothing is moved and nothing saved: the player may well fix the permissions, or have
        // put a link there on purpose.
        if (block_ == Block::None || block_ == Block::InUse) {
            block_ = Block::Unreadable;
            blockReason_ = result == ReadResult::NotRegular ? "not a regular file" : problem;
        }
        Log(2, "the saved preferences " + file_.string() + " cannot be read (" + problem +
                   "); left alone, this run plays without saving");
        return;
    }
    // A missing file is a fresh profile (or one the player reset on purpose).
    if (result == ReadResult::Missing) return;
    // Not JSON at all, or too large to be ours: keep the file for a look later and fall back to
    // the last good copy.
    std::error_code ec;
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    fs::path aside = file_;
    aside += std::string(".corrupt-") + stamp;
    if (!readOnly()) fs::rename(file_, aside, ec);
    std::string line = "the saved preferences " + file_.string() +
                       (result == ReadResult::TooLarge ? " are too large (" : " were unreadable (") + problem + "); " +
                       (readOnly() || ec ? std::string("left in place") : "moved to " + aside.string());
    std::string bakProblem;
    size_t salvaged = 0;
    if (ReadFile(backupFile(), bakProblem) == ReadResult::Loaded) {
        line += "; loaded the last good copy " + backupFile().string();
    } else if (result == ReadResult::TooLarge &&
               (salvaged = SalvageSmallValues(readOnly() || ec ? file_ : aside)) > 0) {
        // No good copy either (a huge key lands in both): the player's own keys are small, so
        // the file is read once more with its long texts left out.
        line += "; no last good copy, so kept its " + std::to_string(salvaged) + " keys of text up to " +
                std::to_string(kSalvageTextBytes >> 10) + " KiB";
    } else {
        values_.clear();
        carried_.clear();
        line += "; starting from defaults";
    }
    Log(1, line);
}

size_t FilePreferenceStore::SalvageSmallValues(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    // Copied byte by byte, except that a text past the cap becomes a bare word the reader drops;
    // the copy itself stays under the file limit, so memory stays bounded whatever the file holds.
    static constexpr std::string_view kMarker = "text_too_long";
    std::string out;
    bool inString = false, escape = false, skipping = false, fits = true;
    size_t start = 0;
    char buf[1 << 16];
    for (ssize_t n; fits && (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            fits = false;
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            if (inString) {
                if (escape) {
                    escape = false;
                } else if (c == '\\') {
                    escape = true;
                } else if (c == '"') {
                    inString = false;
                    if (skipping) {
                        out.resize(start);
                        out += kMarker;
                        skipping = false;
                        continue;
                    }
                }
                if (!skipping) {
                    out.push_back(c);
                    if (out.size() - start > kSalvageTextBytes) skipping = true;
                }
                continue;
            }
            if (c == '"') {
                inString = true;
                start = out.size();
            }
            out.push_back(c);
            if (out.size() > kMaxFileBytes) {
                fits = false;
                break;
            }
        }
    }
    ::close(fd);
    if (!fits) return 0;
    std::map<std::string, Value> read;
    std::string problem;
    const std::string shownFile = path.filename().string();
    if (!ReadObject(out, read, problem, [&](const std::string& key, const std::string& shown, const std::string& why) {
            if (shown == kMarker)
                Log(1, "saved preference \"" + key + "\" in " + shownFile + " is text longer than " +
                           std::to_string(kSalvageTextBytes >> 10) + " KiB; left out");
            else
                Log(1, "saved preference \"" + key + "\" in " + shownFile + " is " + why + " (" + shown +
                           "); using its default");
        }))
        return 0;
    values_.clear();
    carried_.clear();
    for (auto& [key, value] : read) {
        carried_.insert(key);
        values_[key] = std::move(value);
    }
    return values_.size();
}

// Keys carried over from the file may take kCarryBytes of the save together; past that the
// largest go until the rest fit. The game's own keys are small; what grows a save this far is
// something else's.
void FilePreferenceStore::DropCarriedPastBudget() {
    std::vector<std::pair<size_t, std::string>> sized;
    size_t total = 0;
    for (const std::string& key : carried_) {
        auto it = values_.find(key);
        if (it == values_.end()) continue;
        size_t bytes = key.size() + 8;
        std::visit([&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) bytes += v.size();
            else bytes += 16;
        }, it->second);
        sized.emplace_back(bytes, key);
        total += bytes;
    }
    if (total <= kCarryBytes) return;
    std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string names;
    size_t dropped = 0, droppedBytes = 0;
    for (const auto& [bytes, key] : sized) {
        if (total <= kCarryBytes) break;
        total -= bytes;
        droppedBytes += bytes;
        values_.erase(key);
        carried_.erase(key);
        if (dropped < 3) names += (names.empty() ? "\"" : ", \"") + Shown(key) + "\"";
        ++dropped;
    }
    if (dropped > 3) names += " and " + std::to_string(dropped - 3) + " more";
    Log(1, "the save keeps keys this game does not set only up to " + std::to_string(kCarryBytes >> 10) +
               " KiB: dropped " + names + " (" + std::to_string(droppedBytes) + " bytes) carried over from " +
               file_.filename().string());
}

// The file about to be replaced becomes the last good copy. A hard link keeps prefs.json in
// place all the while, so a crash between the steps never leaves the profile without one. Both
// go through names of their own, so nothing laid in their place is written through.
void FilePreferenceStore::KeepBackup() {
    const fs::path bak = backupFile();
    fs::path bakTmpBase = bak;
    bakTmpBase += ".tmp";
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path bakTmp = bakTmpBase;
        bakTmp += RandomSuffix();
        if (::link(file_.c_str(), bakTmp.c_str()) == 0) {
            if (std::rename(bakTmp.c_str(), bak.c_str()) != 0) ::unlink(bakTmp.c_str());
            return;
        }
        if (errno == ENOENT) return;  // nothing to keep yet
        if (errno != EEXIST) break;   // no hard links here: copy instead
    }
    std::string text, problem;
    if (ReadRegularFile(file_, {kMaxFileBytes, false}, text, problem) != ReadOutcome::Read) return;
    fs::path bakTmp;
    int fd = CreateFreshFile(bakTmpBase, bakTmp);
    if (fd < 0) return;
    bool ok = WriteAllTo(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(bakTmp.c_str(), bak.c_str()) != 0) ::unlink(bakTmp.c_str());
}

bool FilePreferenceStore::Save() {
    ++saveCount;
    if (readOnly()) {
        if (!warnedReadOnly_) Log(1, "preferences not saved: " + SavingProblem());
        warnedReadOnly_ = true;
        return false;
    }
    auto dump = [&](std::string& text) {
        json doc = json::object();
        for (const auto& entry : values_) std::visit([&](const auto& v) { doc[entry.first] = v; }, entry.second);
        try {
            // Text set by the game is checked where it is typed; anything else is replaced, never refused.
            text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        } catch (const json::exception& e) {
            Log(2, std::string("cannot save preferences: ") + e.what());
            return false;
        }
        return true;
    };
    std::string text;
    if (!dump(text)) return false;
    if (text.size() > kCarryBytes && !carried_.empty()) {
        const size_t before = values_.size();
        DropCarriedPastBudget();
        if (values_.size() != before && !dump(text)) return false;
    }
    if (text.size() > kMaxFileBytes) {
        // It could not be read back: keep the file there is.
        Log(2, "cannot save preferences to " + file_.string() + ": " + std::to_string(text.size()) +
                   " bytes, more than the " + std::to_string(kMaxFileBytes >> 20) + " MiB a save may hold");
        return false;
    }

    fs::path tmpBase = file_;
    tmpBase += ".tmp";
    fs::path tmp;
    int fd = CreateFreshFile(tmpBase, tmp);
    if (fd < 0) {
        Log(2, "cannot save preferences to " + tmpBase.string() + "-*: " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAllTo(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (ok && testHook) testHook(SaveStage::Written);
    if (ok) KeepBackup();
    if (!ok || std::rename(tmp.c_str(), file_.c_str()) != 0) {
        if (ok) err = errno;
        Log(2, "cannot save preferences to " + file_.string() + ": " + std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the renames durable.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (testHook) testHook(SaveStage::Replaced);
    return true;
}

}  // namespace td::platform
