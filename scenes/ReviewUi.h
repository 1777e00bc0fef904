// The review prompt of the game scene with its thank-you panel, and the play screen's
// more-games button.
#pragma once

namespace mb::engine { class Object; }
class CS_PlayController;

/// Builds, on the game's canvas (drawn above what it already holds), the hidden review prompt
/// `askReivewPopup` (five stars `star_0` .. `star_4`, the confirm button `button_Review`, a
/// close button `Click_CloseReview`) and beside it the hidden thank-you panel
/// `go_Panel_ThanksForReview` (its close button `Click_CloseThanks`); and on the play controls
/// the more-games button. Sets the controller's `askReivewPopup` and `go_Panel_MoreGames`.
void BuildReviewUi(CS_PlayController& pc, mb::engine::Object& canvas, mb::engine::Object& panelMain);

/// Draws the prompt's star pictures now (any thread), so that building it does not.
void BakeReviewArt();
