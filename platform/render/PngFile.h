// A PNG file opened now and written later. Opening meets on the caller's thread the errors a
// write finds at its start (no folder, a folder where the file goes, no permission); the slow
// part, the encoding, may then run on a worker thread.
#pragma once

#include "platform/render/RgbaImage.h"

#include <memory>
#include <string>

struct SDL_RWops;

namespace mb::render {

class PngFile {
public:
    /// Creates or empties the file at `path` for writing; nullptr (logged) when it cannot be opened.
    static std::unique_ptr<PngFile> Open(const std::string& path);
    /// A file never written is closed as it is (empty).
    ~PngFile();
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;

    /// Encodes `image` into the file and closes it; false (logged) on failure or on a second call.
    /// Any thread, one at a time.
    bool Write(const RgbaImage& image);
    const std::string& path() const { return path_; }

private:
    PngFile(SDL_RWops* file, std::string path) : file_(file), path_(std::move(path)) {}

    SDL_RWops* file_;
    std::string path_;
};

} // namespace mb::render
