// Deflating and inflating the pictures that wait for their first draw.
#include "scenes/art/PackedPixels.h"

#include "platform/log/Log.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace mb::art {

namespace {

// The output grows by this much at a time, so a picture never needs a second full-size buffer.
constexpr size_t kChunk = 64 * 1024;

} // namespace

PackedPixels PackedPixels::Pack(const render::RgbaImage& image) {
    PackedPixels packed;
    if (image.empty()) return packed;
    const size_t total = static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()) * 4;
    z_stream stream{};
    // The fastest level: the pictures are packed while the game starts, and their flat areas
    // shrink nearly as well as at the best one.
    if (deflateInit(&stream, 1) != Z_OK) return packed;
    stream.next_in = const_cast<Bytef*>(image.data());
    stream.avail_in = static_cast<uInt>(total);
    std::vector<uint8_t> out;
    int status = Z_OK;
    while (status == Z_OK) {
        const size_t used = out.size();
        out.resize(used + kChunk);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(kChunk);
        status = deflate(&stream, Z_FINISH);
        out.resize(used + (kChunk - stream.avail_out));
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return packed;
    out.shrink_to_fit();
    packed.width_ = image.width();
    packed.height_ = image.height();
    packed.bytes_ = std::move(out);
    return packed;
}

render::RgbaImage PackedPixels::Unpack() const {
    if (bytes_.empty()) return {};
    render::RgbaImage image(width_, height_);
    const size_t total = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    uLongf size = static_cast<uLongf>(total);
    if (uncompress(image.data(), &size, bytes_.data(), static_cast<uLong>(bytes_.size())) != Z_OK || size != total) {
        log::Error("a packed picture did not unpack");
        return {};
    }
    return image;
}

} // namespace mb::art
