// UTF-8 helpers for labels and text input. Invalid bytes never reach the screen or a save file:
// decoding turns them into U+FFFD and Sanitize drops them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace td::utf8 {

// Decodes the code point at `i` and advances `i`; a malformed sequence yields U+FFFD and skips
// one byte. Returns false at the end of the string.
bool Next(std::string_view s, size_t& i, uint32_t& cp);
void Append(std::string& out, uint32_t cp);
// Number of code points (a malformed byte counts as one).
size_t Length(std::string_view s);
// Removes the last code point (all of its bytes).
void PopBack(std::string& s);
// Only well-formed sequences, without control characters (tabs become spaces, newlines dropped
// unless `keepNewlines`).
std::string Sanitize(std::string_view s, bool keepNewlines = false);
// At most `maxCodePoints` code points, never cutting one in half.
std::string Truncate(std::string_view s, size_t maxCodePoints);

}  // namespace td::utf8
