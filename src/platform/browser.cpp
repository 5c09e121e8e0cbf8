/*
 * Decides by text alone whether a URL counts as a web page.
 */
#include "platform/browser.h"

#include <cctype>

namespace td::platform {

bool Browser::IsWebUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    size_t rest = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (rest == 0 || url.size() <= rest || url[rest] == '/') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}


}  // namespace td::platform
