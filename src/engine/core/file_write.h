// Writing a whole file and knowing it arrived: every write and the close are checked, so a full
// disk or a read-only place is reported instead of leaving a short file behind in silence.
#pragma once

#include <string>
#include <string_view>

namespace td {

// False with the reason in `problem` ("No space left on device", ...).
bool WriteWholeFile(const std::string& path, std::string_view data, std::string& problem);

}  // namespace td
