// The reward popup's part of the game scene: the new-animal and bonus-score panels with their
// video and close buttons, the popup shown after the new-animal reward, the flying-bomb template
// and the landing point on the bomb button.
#pragma once

namespace mb::engine { class Object; }
class CS_PlayController;

/// Builds the popup on `canvas`, above what the canvas already holds. Call after the bomb item is
/// built: the popup's pool goes under the item controller when it starts, and lands on the bomb
/// button `pc.go_UseItemButton`.
void BuildNewAnimalUi(CS_PlayController& pc, mb::engine::Object& canvas);
