// Tells the play screen when the piece size the game uses changes: the tuning's size percent
// may arrive from the remote configuration (or the driver) in the middle of a game, and a bigger
// held piece needs a taller lane that the score row must keep out of.
#pragma once

#include "platform/engine/Component.h"

#include <functional>

class CS_PieceSizeWatcher : public mb::engine::Component {
public:
    /// The size percent the screen was laid out for.
    float sizeLaidOut = 100;
    /// Runs in the frame after the size percent changed from it, with the new percent.
    std::function<void(float percent)> onSizeChanged;

    /// The size percent the pieces are made at now (full size without a controller).
    static float SizePercent();

protected:
    void Update() override;
};
