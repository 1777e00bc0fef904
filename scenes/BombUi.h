// The bomb item's part of the game scene: the bomb button with its count badge and add-mark on
// the play controls, the item controller with its get-a-bomb, pick and use pages over the play
// screen, and the explosion's burst in the world.
#pragma once

namespace mb::engine {
class Object;
class Scene;
}
class CS_PlayController;

/// Builds the bomb item into `scene`: the button goes on `panelMain`, the pages on `canvas`
/// (drawn above what the canvas already holds). Sets the play controller's `go_UseItemButton`
/// and makes the piece materials' highlight kinds drawable.
void BuildBombUi(mb::engine::Scene& scene, CS_PlayController& pc, mb::engine::Object& canvas, mb::engine::Object& panelMain);
