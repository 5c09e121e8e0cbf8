/*
 * Opens, reads, creates and writes files through POSIX descriptors while refusing pipes, devices,
 * folders and other things that are not regular files. Reading and appending check the type with
 * fstat after opening, so the object checked is the object used even if the path changes
 * meanwhile. Failures come back as a result code or -1, with a sentence for the log or errno.
 * Descriptors returned to a caller are the caller's to close.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace td::platform {

namespace {

// The link case needs a mode from lstat; fstat on a file opened through a link shows the target.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a link";
    return "something else";
}

std::string NotRegular(const char* kind) { return std::string(kind) + ", not a regular file"; }

// Uses a larger unit just for exact multiples: 1048576 gives "1 MiB", 1572864 gives "1536 KiB" and
// 1500 stays "1500 bytes".
std::string Bytes(size_t n) {
    if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MiB";
    if (n >= (1u << 10) && n % (1u << 10) == 0) return std::to_string(n >> 10) + " KiB";
    return std::to_string(n) + " bytes";
}

// With exact false the size is ignored, since reading stopped just past the limit and the full
// size is unknown.
std::string TooLarge(unsigned long long size, size_t limit, bool exact) {
    return (exact ? std::to_string(size) + " bytes" : "more than " + std::to_string(limit) + " bytes") +
           ", larger than the " + Bytes(limit) + " allowed";
}

}  // namespace

// Text is left empty unless the outcome is Read; an empty file also gives Read. For Missing,
// problem is not touched.
ReadOutcome ReadRegularFile(const std::filesystem::path& path, ReadLimits limits, std::string& text,
                            std::string& problem) {
    text.clear();
    // O_NONBLOCK keeps a pipe without a writer from stalling the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (limits.followLinks ? 0 : O_NOFOLLOW);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        // Refused by O_NOFOLLOW (or a loop of links when following them).
        if (errno == ELOOP) {
            problem = NotRegular("a link");
            return ReadOutcome::NotRegular;
        }
        problem = std::strerror(errno);
        return ReadOutcome::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::strerror(errno);
        ::close(fd);
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = NotRegular(KindOf(st.st_mode));
        ::close(fd);
        return ReadOutcome::NotRegular;
    }
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limits.maxBytes) {
        problem = TooLarge(static_cast<unsigned long long>(st.st_size), limits.maxBytes, true);
        ::close(fd);
        return ReadOutcome::TooLarge;
    }
    // The size is only a hint (a file still growing, a /proc file that says 0): never read past
    // one byte beyond the limit.
    text.reserve(std::min(static_cast<size_t>(st.st_size), limits.maxBytes) + 1);
    for (;;) {
        // The extra byte tells a full file from an oversized one. With a limit of 10, a 10-byte
        // file leaves room for 1 and the next read returns 0, so it is accepted; an 11th byte
        // makes it TooLarge.
        const size_t room = limits.maxBytes + 1 - text.size();
        if (room == 0) break;
        const size_t at = text.size();
        text.resize(at + std::min<size_t>(room, 1u << 16));
        ssize_t n = ::read(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) {
            // Takes back the growth made for the interrupted read, so the retry starts at the same
            // offset.
            text.resize(at);
            continue;
        }
        if (n < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            text.clear();
            return ReadOutcome::Failed;
        }
        text.resize(at + size_t(n));
        if (n == 0) break;
    }
    ::close(fd);
    if (text.size() > limits.maxBytes) {
        problem = TooLarge(0, limits.maxBytes, false);
        text.clear();
        // Clearing alone would normally keep the buffer, which may be as large as the limit.
        text.shrink_to_fit();
        return ReadOutcome::TooLarge;
    }
    return ReadOutcome::Read;
}

// Gives a dash and 12 hex digits from the low 48 bits, zero-padded: 0x1a2b becomes
// "-000000001a2b". Names may still collide, which CreateFreshFile handles by retrying.
std::string RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    // Unpredictable enough that no one can lay a name in wait; exclusive creation does the rest.
    unsigned long long r = (static_cast<unsigned long long>(device()) << 32) ^ device() ^
                           static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (static_cast<unsigned long long>(::getpid()) << 16) ^ counter.fetch_add(1);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%012llx", r & 0xffffffffffffULL);
    return suffix;
}

// The suffix is appended to base's last component, so the new file sits in the same folder and can
// be renamed over base. On failure created is unchanged and errno tells why.
int CreateFreshFile(const std::filesystem::path& base, std::filesystem::path& created, unsigned mode) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::filesystem::path name = base;
        name += RandomSuffix();
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            created = std::move(name);
            return fd;
        }
        // Just a taken name is worth another try; a missing folder or denied permission would fail
        // again.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

int OpenRegularForAppend(const std::filesystem::path& path, std::string& problem, unsigned mode) {
    // O_NONBLOCK: a pipe in the file's place is refused at once instead of waiting for a reader.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    mode);
    if (fd < 0) {
        // Saved first because lstat below can overwrite errno. ENXIO is what a pipe with no reader
        // gives, and EISDIR a folder; lstat then names the kind.
        int err = errno;
        struct stat st {};
        if (err == ELOOP)
            problem = NotRegular("a link");
        else if ((err == ENXIO || err == EISDIR || err == EWOULDBLOCK) && ::lstat(path.c_str(), &st) == 0)
            problem = NotRegular(KindOf(st.st_mode));
        else
            problem = std::strerror(err);
        return -1;
    }
    struct stat st {};
    // Still needed after a successful open: a pipe that has a reader, or a device, can open
    // without error.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = NotRegular(KindOf(st.st_mode));
        ::close(fd);
        return -1;
    }
    // Regular files ignore O_NONBLOCK, but keep the descriptor plain.
    ::fcntl(fd, F_SETFL, O_APPEND);
    // F_SETFL replaces the status flags as a whole, which is why O_APPEND is named again above;
    // without it writes would stop going to the end.
    return fd;
}

// A write may take fewer bytes than asked: if 60 of 100 go out, the next starts at offset 60 with
// 40 left. On false, errno is from the failed write and earlier bytes may already be in the file.
bool WriteAllTo(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace td::platform
