// Presses and releases on the input panel turn into moving and dropping the held piece.
#include "Script/Game/CS_DragInputController.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"

using mb::engine::Time;

void CS_DragInputController::MouseDown() {
    CS_PlayController* pc = CS_PlayController::PlayController.get();
    if (!pc || !pc->CurrentBubble) return;
    if (Time::time() < lastMouseUpTime + 0.1) return;
    // Reached only when a piece is held and the release pause is over. A refused press leaves
    // mouseDown false, so the matching MouseUp drops nothing.
    if (pc->go_GuideLine) pc->go_GuideLine->SetActive(true);
    pc->MoveBubble();
    mouseDown = true;
}

void CS_DragInputController::MouseUp() {
    CS_PlayController* pc = CS_PlayController::PlayController.get();
    if (!pc || !pc->CurrentBubble || !mouseDown) return;
    // One last move makes the piece fall from the release point. It must come before DropBubble,
    // which clears CurrentBubble and so turns MoveBubble into a no-op.
    pc->MoveBubble();
    pc->DropBubble();
    if (pc->go_GuideLine) pc->go_GuideLine->SetActive(false);
    mouseDown = false;
    lastMouseUpTime = Time::time();
}

void CS_DragInputController::Update() {
    if (!mouseDown) return;
    if (CS_PlayController* pc = CS_PlayController::PlayController.get()) pc->MoveBubble();
}
