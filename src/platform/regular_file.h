// Opening files the player could have replaced with something else. Reads take only regular
// files of bounded size, so a pipe, a device or a folder in a file's place never hangs or floods
// the start; writes create their file afresh or open only a regular file, never through a link.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace td::platform {

enum class ReadOutcome { Read, Missing, NotRegular, TooLarge, Failed };

struct ReadLimits {
    size_t maxBytes;
    // Data files may be links (a folder of links to the shipped files); saves may not.
    bool followLinks = false;
};

// The whole file into `text`. Opened non-blocking and checked with fstat before anything is
// read; at most maxBytes + 1 bytes are ever read. `problem` says what was wrong, for a log line:
// "a pipe, not a regular file", "8388608 bytes, more than 4194304", an errno message.
ReadOutcome ReadRegularFile(const std::filesystem::path& path, ReadLimits limits, std::string& text,
                            std::string& problem);

// "-" and twelve random hex digits, for names of one's own.
std::string RandomSuffix();

// Creates and opens for writing a file of a name no one else has: `base` plus a random suffix,
// created exclusively (a name that exists, link or not, is never opened). Returns the file
// descriptor and its name, or -1 with errno set.
int CreateFreshFile(const std::filesystem::path& base, std::filesystem::path& created, unsigned mode = 0644);

// Opens `path` for appending, creating it if it is missing: never through a link, and only a
// regular file (a pipe or a device in its place is refused). Returns -1 with `problem` set.
int OpenRegularForAppend(const std::filesystem::path& path, std::string& problem, unsigned mode = 0644);

// Writes all of `data`, retrying short writes and interruptions.
bool WriteAllTo(int fd, const char* data, size_t size);

}  // namespace td::platform
