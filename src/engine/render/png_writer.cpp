/*
 * Checks the pixel buffer, encodes it as a PNG in memory with stb, then writes the bytes to disk
 * in one go, reporting the step that failed through the optional error text.
 */
#include "engine/render/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <string>

#include "engine/core/file_write.h"

namespace td {

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string* error) {
    // Widened before multiplying, since the byte count of a large picture can overflow an int. A
    // longer buffer is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    // Encoded in memory and written by us: stb's own file writer never says when a write failed.
    std::string png;
    // Appending keeps the result whole however many pieces the encoder hands over.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    // The last argument is the row stride in bytes: rows are packed without padding.
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot encode the picture for '" + path + "'";
        return false;
    }
    std::string problem;
    if (!WriteWholeFile(path, png, problem)) {
        if (error) *error = "cannot write '" + path + "': " + problem;
        return false;
    }
    return true;
}

}  // namespace td
