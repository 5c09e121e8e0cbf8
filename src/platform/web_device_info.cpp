/*
 * Derives the device id from a random text that the page's script keeps in local storage. DeviceId
 * asks the script for that text, hashes it with appId_ through MachineDeviceInfo::DeriveId and
 * answers later calls from cached_ once that is non-empty. When storage fails, nothing is cached,
 * so the next call tries again.
 */
#include "platform/web_device_info.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/machine_device_info.h"
#include "platform/services.h"

namespace td::platform {

namespace {
// The browser's own id for this page, made from its cryptographic random source on first use;
// null when local storage is refused.
EM_JS(char*, td_browser_id, (), {
    var key = "turret-derby-browser-id";
    try {
        var id = localStorage.getItem(key);
        var hex = "0123456789abcdef";
        var good = !!id && id.length == 32;
        for (var i = 0; good && i < 32; ++i) good = hex.indexOf(id.charAt(i)) >= 0;
        if (!good) {
            var bytes = new Uint8Array(16);
            crypto.getRandomValues(bytes);
            // Adding 256 keeps the leading zero: 5 becomes "105", then "05". A typed array's own
            // map would turn the strings back into numbers.
            id = Array.prototype.map.call(bytes, function(b) { return (b + 256).toString(16).slice(1); }).join("");
            localStorage.setItem(key, id);
        }
        // One byte more for the terminator; DeviceId frees this buffer.
        var size = lengthBytesUTF8(id) + 1;
        var out = _malloc(size);
        stringToUTF8(id, out, size);
        return out;
    } catch (e) {
        return 0;
    }
});
}  // namespace

std::string WebDeviceInfo::DeviceId() {
    if (!cached_.empty()) return cached_;
    if (char* id = td_browser_id()) {
        cached_ = MachineDeviceInfo::DeriveId(id, appId_);
        std::free(id);
        return cached_;
    }
    if (!warned_) Log(1, "the browser keeps no local storage for this page; the device id is empty");
    warned_ = true;
    return {};
}

}  // namespace td::platform
