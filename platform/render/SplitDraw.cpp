// Finding the opaque and transparent parts of an image, and planning a scaled draw in parts that
// picks every pixel's texel as the whole copy does.
#include "platform/render/SplitDraw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mb::render {

namespace {

// Below this side a sprite costs too little to be worth more than one copy.
constexpr int kMinSide = 32;
// Cells of the first, coarse search; the rectangles found then grow pixel by pixel.
constexpr int kCell = 4;
constexpr int kMaxSolid = 4, kMaxClear = 4;

enum Kind : uint8_t { kClear, kSolid, kMixed };

uint8_t AlphaAt(const RgbaImage& image, int x, int y) {
    return image.data()[(static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x)) * 4 + 3];
}

// Whether every pixel of `r` has alpha `alpha`.
bool AllAlpha(const RgbaImage& image, TexelRect r, uint8_t alpha) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (AlphaAt(image, x, y) != alpha) return false;
    return true;
}

// The largest rectangle of free cells of `kind`, in cells (the histogram method, row by row).
TexelRect LargestRect(const std::vector<uint8_t>& cells, const std::vector<uint8_t>& taken, int cw, int ch, uint8_t kind) {
    std::vector<int> height(static_cast<size_t>(cw) + 1, 0);
    std::vector<int> stack;
    TexelRect best;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(cw) + static_cast<size_t>(x);
            height[static_cast<size_t>(x)] = cells[i] == kind && !taken[i] ? height[static_cast<size_t>(x)] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= cw; ++x) {
            const int hx = height[static_cast<size_t>(x)];   // the sentinel past the row is 0
            while (!stack.empty() && height[static_cast<size_t>(stack.back())] >= hx) {
                const int top = height[static_cast<size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (top * (x - left) > best.w * best.h) best = {left, y - top + 1, x - left, top};
            }
            stack.push_back(x);
        }
    }
    return best;
}

bool HitsAny(TexelRect r, const std::vector<TexelRect>& others, size_t self) {
    for (size_t i = 0; i < others.size(); ++i)
        if (i != self && !Overlap(r, others[i]).empty()) return true;
    return false;
}

// Grows `rects[self]` a line at a time while the new line is all `alpha` and meets no other.
void Grow(const RgbaImage& image, std::vector<TexelRect>& rects, size_t self, uint8_t alpha) {
    TexelRect& r = rects[self];
    for (bool grew = true; grew;) {
        grew = false;
        const TexelRect lines[] = {{r.x - 1, r.y, 1, r.h}, {r.x + r.w, r.y, 1, r.h}, {r.x, r.y - 1, r.w, 1}, {r.x, r.y + r.h, r.w, 1}};
        for (int side = 0; side < 4; ++side) {
            const TexelRect& line = lines[side];
            if (line.x < 0 || line.y < 0 || line.x + line.w > image.width() || line.y + line.h > image.height()) continue;
            if (!AllAlpha(image, line, alpha) || HitsAny(line, rects, self)) continue;
            if (side == 0) --r.x;
            if (side == 0 || side == 1) ++r.w;
            if (side == 2) --r.y;
            if (side == 2 || side == 3) ++r.h;
            grew = true;
            break;   // the other lines moved with it
        }
    }
}

} // namespace

TexelRect Overlap(TexelRect a, TexelRect b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<TexelRegion> FindRegions(const RgbaImage& image) {
    const int w = image.width(), h = image.height();
    if (w < kMinSide || h < kMinSide) return {};
    const int cw = (w + kCell - 1) / kCell, ch = (h + kCell - 1) / kCell;
    std::vector<uint8_t> cells(static_cast<size_t>(cw) * static_cast<size_t>(ch));
    for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
            bool solid = true, clear = true;
            for (int y = cy * kCell; y < std::min(h, (cy + 1) * kCell); ++y)
                for (int x = cx * kCell; x < std::min(w, (cx + 1) * kCell); ++x) {
                    const uint8_t a = AlphaAt(image, x, y);
                    solid = solid && a == 255;
                    clear = clear && a == 0;
                }
            cells[static_cast<size_t>(cy) * static_cast<size_t>(cw) + static_cast<size_t>(cx)] =
                solid ? kSolid : clear ? kClear : kMixed;
        }

    // A part must be worth a copy of its own: at least 1/64 of the image and 16 cells.
    const int minCells = std::max(16, cw * ch / 64);
    std::vector<uint8_t> taken(cells.size(), 0);
    std::vector<TexelRect> picked;
    std::vector<uint8_t> pickedKind;
    auto pick = [&](uint8_t kind, int count) {
        for (int i = 0; i < count; ++i) {
            const TexelRect c = LargestRect(cells, taken, cw, ch, kind);
            if (c.w * c.h < minCells) return;
            for (int y = c.y; y < c.y + c.h; ++y)
                for (int x = c.x; x < c.x + c.w; ++x) taken[static_cast<size_t>(y) * static_cast<size_t>(cw) + static_cast<size_t>(x)] = 1;
            const int x0 = c.x * kCell, y0 = c.y * kCell;
            picked.push_back({x0, y0, std::min(w, (c.x + c.w) * kCell) - x0, std::min(h, (c.y + c.h) * kCell) - y0});
            pickedKind.push_back(kind);
        }
    };
    pick(kSolid, kMaxSolid);
    pick(kClear, kMaxClear);
    if (picked.empty()) return {};
    for (size_t i = 0; i < picked.size(); ++i) Grow(image, picked, i, pickedKind[i] == kSolid ? 255 : 0);
    long long cutArea = 0;
    for (const TexelRect& r : picked) cutArea += static_cast<long long>(r.w) * r.h;
    if (cutArea * 4 < static_cast<long long>(w) * h) return {};

    // The rest: the grid the picked edges draw, free cells joined into runs along each row, and
    // runs of the same span joined down the rows.
    std::vector<int> xs{0, w}, ys{0, h};
    for (const TexelRect& r : picked) {
        xs.insert(xs.end(), {r.x, r.x + r.w});
        ys.insert(ys.end(), {r.y, r.y + r.h});
    }
    for (std::vector<int>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    auto isFree = [&](size_t i, size_t j) {
        const TexelRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        return !HitsAny(cell, picked, picked.size());
    };
    std::vector<TexelRect> rest, open;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<TexelRect> row;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            if (!isFree(i, j)) continue;
            if (!row.empty() && row.back().x + row.back().w == xs[i])
                row.back().w = xs[i + 1] - row.back().x;
            else
                row.push_back({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]});
        }
        std::vector<TexelRect> next;
        for (TexelRect run : row) {
            auto same = std::find_if(open.begin(), open.end(), [&](const TexelRect& o) { return o.x == run.x && o.w == run.w; });
            if (same != open.end()) {
                run = {same->x, same->y, same->w, same->h + run.h};
                open.erase(same);
            }
            next.push_back(run);
        }
        rest.insert(rest.end(), open.begin(), open.end());
        open = std::move(next);
    }
    rest.insert(rest.end(), open.begin(), open.end());

    std::vector<TexelRegion> regions;
    for (size_t i = 0; i < picked.size(); ++i)
        if (pickedKind[i] == kSolid) regions.push_back({picked[i], true});
    for (const TexelRect& r : rest) {
        if (AllAlpha(image, r, 0)) continue;
        regions.push_back({r, AllAlpha(image, r, 255)});
    }
    std::stable_partition(regions.begin(), regions.end(), [](const TexelRegion& r) { return r.opaque; });
    return regions;
}

NearestAxis::NearestAxis(int texels, int pixels) : texels_(texels), pixels_(std::max(pixels, 0)) {
    // As SDL's scaled blits: an int step, the first sample half a step in.
    const uint32_t step = static_cast<uint32_t>((texels << 16) / std::max(pixels, 1));
    uint32_t at = step / 2;
    texelOf_.resize(static_cast<size_t>(pixels_));
    for (int& t : texelOf_) {
        t = static_cast<int>(at >> 16);
        at += step;
    }
}

int NearestAxis::TexelAt(int pixel) const { return texelOf_[static_cast<size_t>(pixel)]; }

int NearestAxis::FirstPixelOf(int texel) const {
    return static_cast<int>(std::lower_bound(texelOf_.begin(), texelOf_.end(), texel) - texelOf_.begin());
}

std::optional<std::vector<SplitCopy>> PlanScaledSplit(const std::vector<TexelRegion>& regions, TexelRect source, int w, int h) {
    if (regions.empty() || source.empty() || w <= 0 || h <= 0) return std::nullopt;
    const NearestAxis ax(source.w, w), ay(source.h, h);
    std::vector<SplitCopy> copies;
    long long blended = 0;
    for (const TexelRegion& region : regions) {
        const TexelRect r = Overlap(region.rect, source);
        if (r.empty()) continue;
        // The pixels whose texels lie in the part: the texels only grow along each axis.
        const int x0 = ax.FirstPixelOf(r.x - source.x), y0 = ay.FirstPixelOf(r.y - source.y);
        const TexelRect dest{x0, y0, ax.FirstPixelOf(r.x + r.w - source.x) - x0, ay.FirstPixelOf(r.y + r.h - source.y) - y0};
        if (dest.empty()) continue;
        copies.push_back({{dest.x * kPictureStretch, dest.y, dest.w * kPictureStretch, dest.h}, dest, region.opaque});
        const long long area = static_cast<long long>(dest.w) * dest.h;
        if (!region.opaque) blended += area;
    }
    // Blending most of it again costs more than the parts save.
    if (copies.empty() || blended * 10 > static_cast<long long>(w) * h * 6) return std::nullopt;
    return copies;
}

RgbaImage ScaleNearest(const RgbaImage& image, TexelRect source, int w, int h, int stretch) {
    if (image.empty() || source.empty() || w <= 0 || h <= 0 || stretch < 1) return {};
    const NearestAxis ax(source.w, w), ay(source.h, h);
    RgbaImage out(w * stretch, h);
    const size_t stride = static_cast<size_t>(image.width()) * 4;
    uint8_t* to = out.data();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = image.data() + static_cast<size_t>(source.y + ay.TexelAt(y)) * stride;
        for (int x = 0; x < w; ++x) {
            const uint8_t* from = row + static_cast<size_t>(source.x + ax.TexelAt(x)) * 4;
            for (int k = 0; k < stretch; ++k, to += 4) std::memcpy(to, from, 4);
        }
    }
    return out;
}

} // namespace mb::render
