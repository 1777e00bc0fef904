// The piece shelf: faces drawn ahead on workers, handed to their textures once.
#include "scenes/art/PieceShelf.h"

#include "scenes/art/PieceArt.h"

#include <algorithm>
#include <chrono>

namespace mb::art {

PieceShelf::~PieceShelf() {
    // The workers write into the cells: they finish before the cells go.
    Settle();
}

void PieceShelf::Settle() {
    std::vector<std::future<void>> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (std::future<void>& worker : workers) worker.wait();
}

int PieceShelf::Index(Skin skin, int level, Face face) {
    const int s = std::clamp(static_cast<int>(skin), 0, kSkinCount - 1);
    const int l = std::clamp(level, 0, kLevelCount - 1);
    const int f = std::clamp(static_cast<int>(face), 0, kFaceCount - 1);
    return (s * kLevelCount + l) * kFaceCount + f;
}

SpritePtr PieceShelf::MakeSprite(Skin skin, int level, Face face) {
    const std::string name = PieceName(skin, level, face);
    auto take = [shelf = shared_from_this(), skin, level, face] { return shelf->Take(skin, level, face); };
    auto texture = std::make_shared<render::Texture>(kPieceSize, kPieceSize, std::move(take), name);
    return render::Sprite::Create(std::move(texture), kPiecePixelsPerUnit, {0.5f, 0.5f}, name);
}

void PieceShelf::Keep(Skin skin, int level, Face face, render::RgbaImage pixels, bool packed) {
    // Packed outside the lock; a face that will not pack waits as drawn.
    PackedPixels small = packed ? PackedPixels::Pack(pixels) : PackedPixels();
    if (!small.empty()) pixels = render::RgbaImage();
    {
        std::lock_guard lock(mutex_);
        Cell& cell = At(skin, level, face);
        cell.pixels = std::move(pixels);
        cell.packed = std::move(small);
        cell.state = State::kKept;
    }
    drawn_.notify_all();
}

void PieceShelf::DrawHere(Skin skin, int level, Face face, bool packed) {
    {
        std::lock_guard lock(mutex_);
        Cell& cell = At(skin, level, face);
        if (cell.taken || cell.state != State::kEmpty) return;
        cell.state = State::kDrawing;
    }
    Keep(skin, level, face, DrawPieceImage(skin, level, face), packed);
}

void PieceShelf::StartLocked(Skin skin, int level, Face face) {
    Cell& cell = At(skin, level, face);
    if (cell.taken || cell.state != State::kEmpty) return;
    cell.state = State::kDrawing;
    // Finished workers are let go here, so the list stays as short as the work in flight.
    std::erase_if(workers_, [](const std::future<void>& w) { return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    workers_.push_back(std::async(std::launch::async, [this, skin, level, face] {
        Keep(skin, level, face, DrawPieceImage(skin, level, face), true);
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

render::RgbaImage PieceShelf::Take(Skin skin, int level, Face face) {
    std::unique_lock lock(mutex_);
    Cell& cell = At(skin, level, face);
    if (!cell.taken) {
        cell.taken = true;
        BringAheadLocked(skin, level);
    }
    drawn_.wait(lock, [&cell] { return cell.state != State::kDrawing; });
    if (cell.state == State::kKept) {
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
    return DrawPieceImage(skin, level, face);
}

render::RgbaImage PieceShelf::Copy(Skin skin, int level, Face face) {
    PackedPixels packed;
    {
        std::unique_lock lock(mutex_);
        Cell& cell = At(skin, level, face);
        drawn_.wait(lock, [&cell] { return cell.state != State::kDrawing; });
        if (cell.state == State::kKept) {
            if (cell.packed.empty()) return cell.pixels;
            packed = cell.packed;   // unpacked outside the lock
        }
    }
    if (render::RgbaImage pixels = packed.Unpack(); !pixels.empty()) return pixels;
    return DrawPieceImage(skin, level, face);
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
