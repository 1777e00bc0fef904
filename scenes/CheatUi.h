// The developer controls of the game scene: the developer panel go_Panel_Cheat with the forced
// game over, the dummy ranking data and the ad-mediation debugger, and, in the test build, the
// panel with the play-controls switch and its own debugger button. Both sit in one small strip:
// under the level chart on a tall screen, at the left beside the box on a wide one.
#pragma once

#include "platform/engine/Math.h"

#include <functional>

namespace mb::engine { class Object; }
namespace mb::ui { class Button; }
class CS_PlayController;

/// Builds the developer controls: go_Panel_Cheat on `panelMain` (hidden with the play controls),
/// the test build's panel on `canvas` when the build switch isPloddexTestBuild is set. Sets the
/// play controller's go_Panel_Cheat and go_MaxDebugButton.
void BuildCheatUi(CS_PlayController& pc, mb::engine::Object& canvas, mb::engine::Object& panelMain);

/// The developer panels hold a grid of kCheatSlots buttons (one row on a tall screen, three to a
/// row on a wide one); go_Panel_Cheat uses slots 0 to 2, slots 3 and 4 are free for more.
inline constexpr int kCheatSlots = 5;

/// A developer button with a plain caption in slot `slot` of a developer panel `panel`.
/// Its label is the text element `labelName`.
mb::ui::Button* CheatButton(mb::engine::Object* panel, const char* name, int slot, const char* caption,
                            std::function<void()> onClick, const char* labelName = "caption");
