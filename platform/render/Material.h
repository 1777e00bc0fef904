// Materials: a name, a kind that says how a sprite is drawn, and float parameters by name.
// "Default" draws the tinted texture. The game registers its own kinds with a draw callback
// (for instance a full-screen black cover with a round hole whose radius is a parameter).
#pragma once

#include "platform/engine/Math.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace mb::render {

class Camera;
class Renderer;
class SpriteRenderer;

/// Everything a material's draw needs for one sprite, already in screen pixels.
struct SpriteDraw {
    Renderer& renderer;
    const Camera& camera;
    const SpriteRenderer& sprite;
    Rect screenRect;    // the sprite's unrotated rectangle on screen
    Vec2 screenPivot;   // the pivot, relative to screenRect's corner
    float degrees;      // clockwise on screen
    Color color;        // the renderer's colour
    bool flipX, flipY;  // mirrored by the renderer's flags or a negative scale
};

using MaterialDraw = std::function<void(const SpriteDraw&)>;

class Material {
public:
    explicit Material(std::string name, std::string kind = "Default");

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& kind() const { return kind_; }

    /// The parameter's value, or `fallback` when it was never set.
    float GetFloat(const std::string& parameter, float fallback = 0) const;
    void SetFloat(const std::string& parameter, float value);
    bool HasFloat(const std::string& parameter) const;
    const std::map<std::string, float>& floats() const { return floats_; }

    /// Makes a kind drawable (replacing an earlier one of that name). Call before the first frame that uses it.
    static void RegisterKind(const std::string& kind, MaterialDraw draw);
    /// The draw of a kind, or nullptr when it was never registered.
    static const MaterialDraw* FindKind(const std::string& kind);
    /// The shared default material.
    static std::shared_ptr<Material> Default();

private:
    std::string name_;
    std::string kind_;
    std::map<std::string, float> floats_;
};

/// Draws a sprite the default way: its texture, tinted by its colour.
void DrawDefault(const SpriteDraw& draw);

} // namespace mb::render
