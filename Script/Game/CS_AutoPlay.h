// The developer's automatic player and time keys. On the development machine (a desktop run
// whose settings turn `developer.autoPlay` on) the arrow keys speed game time up, slow it down
// or stop it, and the A key switches on a player that drops the held piece once a second of
// game time: over a piece of the same level when a ray down into the box sees one, otherwise
// over the deepest free column. Anywhere else the component hides its own object when it starts,
// so a player never gets the keys.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"

#include <cstdint>

class CS_PlayController;

class CS_AutoPlay : public mb::engine::Component {
public:
    /// The settings switch that makes a desktop run the development machine; off unless set.
    static constexpr const char* kSettingPath = "developer.autoPlay";
    /// The search's rays: from x = kFirstRayX stepping kRayStep (in 32-bit floats) while x <= kLastRayX.
    static constexpr float kFirstRayX = -4.2f;
    static constexpr float kLastRayX = 4.2f;
    static constexpr float kRayStep = 0.1f;
    static constexpr float kRayLength = 20.0f;

    /// True while the automatic player is on; starts false and is never saved.
    bool autoPlay = false;

    /// True when this run is the development machine: the editor platform with the setting on.
    static bool IsDevelopmentMachine();

    /// Puts the held piece over a same-level piece or the deepest column seen by the rays,
    /// clamped into the box at the spawn height, and moves the guide line with it. Nothing
    /// happens without a play controller, a held piece or a physics world.
    static void FindDropPosition(CS_PlayController& pc);

protected:
    void Start() override;
    void Update() override;

private:
    // Drops the held piece once a second of game time while autoPlay stays on.
    mb::engine::Sequence CRT_AutoPlay();
};
