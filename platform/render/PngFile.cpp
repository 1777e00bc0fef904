// PNG files opened ahead of their write, through SDL_image; RgbaImage::SavePng writes through them too.
#include "platform/render/PngFile.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <utility>

namespace mb::render {

// Open acquires the SDL file handle and the PngFile owns it until Write or the destructor closes
// it. Write takes the handle out of the object before doing anything else, so each object allows
// one attempt, even a failed one, and the destructor cannot close the handle again.
std::unique_ptr<PngFile> PngFile::Open(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        log::Error("PNG not written: " + path + ": " + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<PngFile>(new PngFile(file, path));
}

PngFile::~PngFile() {
    if (file_) SDL_RWclose(file_);
}

bool PngFile::Write(const RgbaImage& image) {
    SDL_RWops* file = std::exchange(file_, nullptr);
    if (!file) {
        log::Error("PNG not written, the file was written once already: " + path_);
        return false;
    }
    if (image.empty()) {
        SDL_RWclose(file);
        log::Error("PNG not written, the image is empty: " + path_);
        return false;
    }
    // The surface borrows the image's pixels, four bytes each in rows without padding, so the
    // image must stay alive and unchanged until encoding ends. Freeing the surface leaves them
    // alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.data()), image.width(),
                                                              image.height(), 32, image.width() * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        SDL_RWclose(file);
        log::Error(std::string("PNG not written: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG_RW(surface, file, 1) == 0;   // closes the file, written or not
    if (!ok) log::Error("PNG not written: " + path_ + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace mb::render
