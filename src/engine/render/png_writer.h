// PNG files from RGBA pixels (top row first).
#pragma once

#include <string>
#include <vector>

namespace td {

// False with `error` filled when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string* error = nullptr);

}  // namespace td
