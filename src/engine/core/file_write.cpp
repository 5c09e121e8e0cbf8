/*
 * Writes the data with plain POSIX calls, looping because one write may take only part of it, and
 * turns the first failure into text for the caller.
 */
#include "engine/core/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace td {

bool WriteWholeFile(const std::string& path, std::string_view data, std::string& problem) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A signal came before any byte was written; `done` still stands, so the same write is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = n < 0 ? std::strerror(errno) : "nothing was written";
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only on close, so success waits for it.
    if (::close(fd) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace td
