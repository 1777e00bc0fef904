// The piece shelf: faces drawn ahead on workers, handed to their textures once.
#include "scenes/art/PieceShelf.h"

#include "scenes/art/PieceArt.h"

#include <algorithm>
#include <chrono>

namespace mb::art {

PieceShelf::PieceShelf(const PieceSizes& sizes) {
    for (int level = 0; level < kLevelCount; ++level)
        sizes_[static_cast<size_t>(level)] = std::clamp(sizes[static_cast<size_t>(level)], kPieceSizeMin, kPieceSizeMax);
}

PieceShelf::~PieceShelf() {
    // The workers write into the cells: they finish before the cells go.
    Settle();
}

void PieceShelf::Settle() {
    // A worker may start another (a face drawn at a size that changed meanwhile).
    for (;;) {
        std::vector<std::future<void>> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        if (workers.empty()) return;
        for (std::future<void>& worker : workers) worker.wait();
    }
}

int PieceShelf::Index(Skin skin, int level, Face face) {
    const int s = std::clamp(static_cast<int>(skin), 0, kSkinCount - 1);
    const int l = std::clamp(level, 0, kLevelCount - 1);
    const int f = std::clamp(static_cast<int>(face), 0, kFaceCount - 1);
    return (s * kLevelCount + l) * kFaceCount + f;
}

int PieceShelf::SizeOf(int level) const {
    std::lock_guard lock(mutex_);
    return SizeLocked(level);
}

int PieceShelf::SizeLocked(int level) const { return sizes_[static_cast<size_t>(std::clamp(level, 0, kLevelCount - 1))]; }

SpritePtr PieceShelf::MakeSprite(Skin skin, int level, Face face) {
    const std::string name = PieceName(skin, level, face);
    const int size = SizeOf(level);
    auto take = [shelf = shared_from_this(), skin, level, face, size] { return shelf->Take(skin, level, face, size); };
    auto texture = std::make_shared<render::Texture>(size, size, std::move(take), name);
    return render::Sprite::Create(std::move(texture), static_cast<float>(size) / 2, {0.5f, 0.5f}, name);
}

bool PieceShelf::Resize(int level, int size) {
    level = std::clamp(level, 0, kLevelCount - 1);
    size = std::clamp(size, kPieceSizeMin, kPieceSizeMax);
    std::lock_guard lock(mutex_);
    int& now = sizes_[static_cast<size_t>(level)];
    if (now == size) return false;
    now = size;
    for (int skin = 0; skin < kSkinCount; ++skin)
        for (Face face : {kFaceDefault, kFaceShocked}) {
            Cell& cell = At(static_cast<Skin>(skin), level, face);
            const bool shown = cell.taken;
            cell.taken = false;
            // One being drawn is drawn again at the new size when it ends (see Keep).
            if (cell.state == State::kKept) {
                cell.state = State::kEmpty;
                cell.pixels = render::RgbaImage();
                cell.packed = PackedPixels();
            }
            if (shown) StartLocked(static_cast<Skin>(skin), level, face);
        }
    return true;
}

void PieceShelf::Keep(Skin skin, int level, Face face, render::RgbaImage pixels, bool packed) {
    // Packed outside the lock; a face that will not pack waits as drawn.
    const int size = pixels.width();
    PackedPixels small = packed ? PackedPixels::Pack(pixels) : PackedPixels();
    if (!small.empty()) pixels = render::RgbaImage();
    {
        std::lock_guard lock(mutex_);
        Cell& cell = At(skin, level, face);
        cell.state = State::kEmpty;
        if (size != SizeLocked(level)) {
            // Its level was resized while it was drawn: drawn again at the new size.
            StartLocked(skin, level, face);
        } else {
            cell.pixels = std::move(pixels);
            cell.packed = std::move(small);
            cell.state = State::kKept;
        }
    }
    drawn_.notify_all();
}

void PieceShelf::DrawHere(Skin skin, int level, Face face, bool packed) {
    int size = 0;
    {
        std::lock_guard lock(mutex_);
        Cell& cell = At(skin, level, face);
        if (cell.taken || cell.state != State::kEmpty) return;
        cell.state = State::kDrawing;
        size = SizeLocked(level);
    }
    Keep(skin, level, face, DrawPieceImage(skin, level, face, size), packed);
}

void PieceShelf::StartLocked(Skin skin, int level, Face face) {
    Cell& cell = At(skin, level, face);
    if (cell.taken || cell.state != State::kEmpty) return;
    cell.state = State::kDrawing;
    const int size = SizeLocked(level);
    // Finished workers are let go here, so the list stays as short as the work in flight.
    std::erase_if(workers_, [](const std::future<void>& w) { return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    workers_.push_back(std::async(std::launch::async, [this, skin, level, face, size] {
        Keep(skin, level, face, DrawPieceImage(skin, level, face, size), true);
    }));
}

void PieceShelf::DrawAhead(Skin skin, int level, Face face) {
    std::lock_guard lock(mutex_);
    StartLocked(skin, level, face);
}

void PieceShelf::BringAheadLocked(Skin skin, int level) {
    for (int l = level; l <= std::min(level + kLevelsAhead, kLevelCount - 1); ++l)
        for (Face f : {kFaceDefault, kFaceShocked}) StartLocked(skin, l, f);
    // A skin shown for the first time (the toggle, a saved cat skin) soon deals any of these.
    bool& shown = skinShown_[static_cast<size_t>(std::clamp(static_cast<int>(skin), 0, kSkinCount - 1))];
    if (shown) return;
    shown = true;
    for (int l : kDealtLevels)
        for (Face f : {kFaceDefault, kFaceShocked}) StartLocked(skin, l, f);
}

render::RgbaImage PieceShelf::Take(Skin skin, int level, Face face, int size) {
    std::unique_lock lock(mutex_);
    Cell& cell = At(skin, level, face);
    // A texture of an older size (replaced, but still asked once) takes no part in the shelf.
    const bool current = size == SizeLocked(level);
    if (current && !cell.taken) {
        cell.taken = true;
        BringAheadLocked(skin, level);
    }
    drawn_.wait(lock, [&cell] { return cell.state != State::kDrawing; });
    const int kept = cell.packed.empty() ? cell.pixels.width() : cell.packed.width();
    if (cell.state == State::kKept && kept == size) {
        cell.state = State::kEmpty;
        PackedPixels packed = std::move(cell.packed);
        cell.packed = PackedPixels();
        if (packed.empty()) {
            render::RgbaImage pixels = std::move(cell.pixels);
            cell.pixels = render::RgbaImage();
            return pixels;
        }
        lock.unlock();
        if (render::RgbaImage pixels = packed.Unpack(); !pixels.empty()) return pixels;
    }
    if (lock.owns_lock()) lock.unlock();
    return DrawPieceImage(skin, level, face, size);
}

render::RgbaImage PieceShelf::Copy(Skin skin, int level, Face face, int size) {
    PackedPixels packed;
    {
        std::unique_lock lock(mutex_);
        Cell& cell = At(skin, level, face);
        drawn_.wait(lock, [&cell] { return cell.state != State::kDrawing; });
        if (cell.state == State::kKept) {
            if (cell.packed.empty() && cell.pixels.width() == size) return cell.pixels;
            if (cell.packed.width() == size) packed = cell.packed;   // unpacked outside the lock
        }
    }
    if (render::RgbaImage pixels = packed.Unpack(); !pixels.empty()) return pixels;
    return DrawPieceImage(skin, level, face, size);
}

void PieceShelf::Forget(Skin skin, int level, Face face) {
    std::unique_lock lock(mutex_);
    Cell& cell = At(skin, level, face);
    drawn_.wait(lock, [&cell] { return cell.state != State::kDrawing; });
    if (cell.state != State::kKept) return;
    cell.state = State::kEmpty;
    cell.pixels = render::RgbaImage();
    cell.packed = PackedPixels();
}

bool PieceShelf::Holds(Skin skin, int level, Face face) const {
    std::lock_guard lock(mutex_);
    return At(skin, level, face).state == State::kKept;
}

} // namespace mb::art
