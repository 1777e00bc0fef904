// Textures and sprites. A texture keeps its RGBA pixels and uploads them once to the current
// renderer (again only after its pixels change or the renderer is replaced). A texture that can
// draw its pixels again may drop them once uploaded and re-create them when they are needed. A sprite is a part of
// a texture with a world scale (pixels per unit), a pivot and an optional nine-slice border.
#pragma once

#include "platform/engine/Math.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/SplitDraw.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Texture;

namespace mb::render {

class Renderer;

class Texture {
public:
    explicit Texture(RgbaImage image, std::string name = "");
    /// A texture with no pixels until they are first wanted (a draw or a reader): `draw` gives
    /// `width` × `height` pixels then, and again whenever they are wanted after an upload dropped
    /// them (as with DropPixelsOnUpload). What is learned from the pixels waits for the first ones.
    Texture(int width, int height, std::function<RgbaImage()> draw, std::string name = "");
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// A texture from a PNG file; nullptr (logged) when it cannot be read.
    static std::shared_ptr<Texture> FromPng(const std::string& path);

    const std::string& name() const { return name_; }
    /// The pixels; dropped ones are drawn again first (the copy stays until the next upload).
    const RgbaImage& image() const;
    int width() const { return width_; }
    int height() const { return height_; }
    /// Swaps the pixels; they are uploaded at the next draw. The texture keeps them from then on.
    void Replace(RgbaImage image);
    /// From now on the pixels are dropped after each upload; `redraw` gives them back when a new
    /// renderer (a headless resize) or a reader needs them. It must give the same size.
    void DropPixelsOnUpload(std::function<RgbaImage()> redraw);
    /// Whether the pixels are held in memory now (tests watch the dropping with it).
    bool holdsPixels() const { return !image_.empty(); }
    /// Whether every pixel is fully opaque: such a texture is copied without blending when drawn
    /// untinted in alpha, which spares the renderer a read of what lies under it.
    bool opaque() const {
        Learn();
        return opaque_;
    }
    /// Its large opaque parts and the blended rest (wholly transparent parts left out), found
    /// from its pixels, for the software renderer's split draws; empty when drawing it whole
    /// costs as little.
    const std::vector<TexelRegion>& regions() const {
        Learn();
        return regions_;
    }

    /// What draws `source` scaled to `w` × `h` in parts: the copies, and the picture scaled once
    /// that the opaque ones come from.
    struct ScaledParts {
        TexelRect source;
        int w = 0, h = 0;
        std::shared_ptr<Texture> picture;
        std::vector<SplitCopy> copies;
    };
    /// The parts for that draw, made once a size is asked for the second time (an animation that
    /// draws each size once makes none) and kept for the last two sizes; nullptr when they would
    /// not pay, or when the texture is drawn at ever new sizes (a growing piece).
    ScaledParts* PartsFor(TexelRect source, int w, int h);
    /// How many scaled pictures this texture has made (tests watch the cache with it).
    int scaledPicturesMade() const { return partsMade_; }
    /// How many times the pixels went to a renderer (tests watch caches with it).
    int uploadCount() const { return uploads_; }

    /// The renderer's copy, uploading it when missing or stale; nullptr when the upload fails.
    SDL_Texture* Upload(Renderer& renderer);

private:
    void Release();

    void Redraw() const;
    // A texture made without pixels learns its opacity and parts from its first ones.
    void Learn() const {
        if (!learned_) Redraw();
    }

    std::string name_;
    mutable RgbaImage image_;
    int width_ = 0, height_ = 0;
    std::function<RgbaImage()> redraw_;
    SDL_Texture* sdl_ = nullptr;
    uint64_t rendererId_ = 0;
    bool dirty_ = true;
    mutable bool learned_ = true;
    mutable bool opaque_ = false;
    mutable std::vector<TexelRegion> regions_;
    struct PartsEntry {
        TexelRect source;
        int w = 0, h = 0;
        std::unique_ptr<ScaledParts> parts;   // none: they would not pay
    };
    std::vector<PartsEntry> parts_;   // the latest first
    struct Ask {
        TexelRect source;
        int w = 0, h = 0;
    };
    std::array<Ask, 2> asked_{};   // the last sizes asked for that have no parts yet
    int partsMade_ = 0;
    int uploads_ = 0;
};

/// Widths of a nine-slice border in texture pixels: the corners keep their size, the edges stretch.
struct SliceBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    /// The part of the texture in pixels (origin top left); zero size means the whole texture.
    Rect rect;
    float pixelsPerUnit = 100;
    /// Pivot as a fraction of the sprite, (0, 0) bottom left, (1, 1) top right.
    Vec2 pivot{0.5f, 0.5f};
    SliceBorder border;

    /// A sprite over the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100,
                                          Vec2 pivot = {0.5f, 0.5f}, std::string name = "");
    /// The part of the texture used, in pixels.
    Rect pixelRect() const;
    /// Size in world units at scale 1.
    Vec2 worldSize() const;
};

} // namespace mb::render
