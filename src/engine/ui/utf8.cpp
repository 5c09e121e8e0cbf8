/*
 * Decodes, encodes and trims UTF-8 one code point at a time. ValidAt alone decides what is well
 * formed and answers 0 for the rest; its callers differ in what they do then. Next substitutes a
 * replacement character, Sanitize drops the byte and PopBack removes a single byte. Length and
 * Truncate step with Next, so they count a bad byte as one code point.
 */
#include "engine/ui/utf8.h"

namespace td::utf8 {

namespace {
bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of a well-formed sequence at i, or 0.
size_t ValidAt(std::string_view s, size_t i, uint32_t& cp) {
    // The caller must make sure that i is inside the string. On a 0 result cp may hold a
    // half-built value and must not be used.
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this many bytes. C0 80 would decode to 0,
        // which is below 0x80, so the check at the end refuses it as overlong.
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if (!IsCont(d)) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        cp = (cp << 6) | (d & 0x3F);
    }
    // Besides overlong forms, this refuses surrogate halves and values past the end of Unicode.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

bool Next(std::string_view s, size_t& i, uint32_t& cp) {
    if (i >= s.size()) return false;
    size_t n = ValidAt(s, i, cp);
    if (n == 0) {
        cp = 0xFFFD;
        // Skipping one byte rather than the length the lead byte promised lets decoding pick up at
        // a good character right behind it.
        n = 1;
    }
    i += n;
    return true;
}

void Append(std::string& out, uint32_t cp) {
    // Does not check cp, so surrogates and values above 0x10FFFF must be kept out by the caller.
    // As an example, 0x20AC takes the three-byte branch and gives E2 82 AC.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

size_t Length(std::string_view s) {
    size_t i = 0, n = 0;
    uint32_t cp;
    while (Next(s, i, cp)) ++n;
    return n;
}

void PopBack(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    // Walk back over at most three continuation bytes to the lead byte.
    size_t stop = s.size() >= 4 ? s.size() - 4 : 0;
    while (i > stop && IsCont(static_cast<unsigned char>(s[i]))) --i;
    uint32_t cp;
    // The sequence must end exactly at the end of the string; otherwise the last byte belongs to
    // no character.
    if (ValidAt(s, i, cp) == s.size() - i) {
        s.resize(i);
    } else {
        s.pop_back();  // a stray byte goes on its own
    }
}

std::string Sanitize(std::string_view s, bool keepNewlines) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint32_t cp;
        size_t n = ValidAt(s, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        // Moves on before the filters below, so that their continue statements cannot loop on the
        // same character.
        i += n;
        // Has to come before the control test, which would drop the tab.
        if (cp == '\t') cp = ' ';
        if (cp == '\n' && keepNewlines) {
            out += '\n';
            continue;
        }
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) continue;
        Append(out, cp);
    }
    return out;
}

std::string Truncate(std::string_view s, size_t maxCodePoints) {
    size_t i = 0, n = 0;
    uint32_t cp;
    while (n < maxCodePoints && Next(s, i, cp)) ++n;
    // i stands on a boundary between code points here. Malformed bytes before it are copied
    // unchanged, and a letter can still be parted from a combining accent after it.
    return std::string(s.substr(0, i));
}

}  // namespace td::utf8
