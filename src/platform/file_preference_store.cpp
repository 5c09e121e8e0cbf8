#include "platform/file_preference_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace td::platform {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path FilePreferenceStore::DefaultFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "turret-derby";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "turret-derby";
    return fs::path(".turret-derby");
}

FilePreferenceStore::FilePreferenceStore(fs::path folder) : folder_(std::move(folder)), file_(folder_ / "prefs.json") {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) Log(2, "cannot create the profile folder " + folder_.string() + ": " + ec.message());

    std::string lockPath = (folder_ / "prefs.lock").string();
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
    } else {
        if (fd >= 0) ::close(fd);
        Log(1, "another Turret Derby is using the profile at " + folder_.string() +
                   "; this one will not save progress");
    }
    Load();
}

FilePreferenceStore::~FilePreferenceStore() {
    if (lockFd_ >= 0) {
        ::flock(lockFd_, LOCK_UN);
        ::close(lockFd_);
    }
}

void FilePreferenceStore::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::string problem;
    json doc;
    {
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            problem = "it cannot be read";
        } else {
            std::ostringstream ss;
            ss << in.rdbuf();
            try {
                doc = json::parse(ss.str());
                if (!doc.is_object()) problem = "it is not a JSON object";
            } catch (const json::parse_error& e) {
                problem = e.what();
            }
        }
    }
    if (problem.empty()) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const json& v = it.value();
            if (v.is_number_integer() || v.is_number_unsigned()) {
                long long n = v.get<long long>();
                if (n >= INT32_MIN && n <= INT32_MAX) values_[it.key()] = int(n);
            } else if (v.is_number_float()) {
                values_[it.key()] = v.get<float>();
            } else if (v.is_string()) {
                values_[it.key()] = v.get<std::string>();
            }
        }
        return;
    }
    // Keep the damaged file for a look later, and start from defaults.
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
    fs::path aside = file_;
    aside += std::string(".corrupt-") + stamp;
    if (!readOnly()) fs::rename(file_, aside, ec);
    Log(1, "the saved preferences " + file_.string() + " were unreadable (" + problem + "); " +
               (readOnly() || ec ? std::string("left in place") : "moved to " + aside.string()) +
               "; starting from defaults");
}

static bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool FilePreferenceStore::Save() {
    ++saveCount;
    if (readOnly()) {
        if (!warnedReadOnly_) Log(1, "preferences not saved: the profile is in use by another instance");
        warnedReadOnly_ = true;
        return false;
    }
    json doc = json::object();
    for (const auto& [key, value] : values_) std::visit([&](const auto& v) { doc[key] = v; }, value);
    std::string text = doc.dump(2) + "\n";

    fs::path tmp = file_;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log(2, "cannot save preferences to " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), file_.c_str()) != 0) {
        if (ok) err = errno;
        Log(2, "cannot save preferences to " + file_.string() + ": " + std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace td::platform
