// The piece size watch: one look at the controller's size percent a frame.
#include "Script/Game/CS_PieceSizeWatcher.h"

#include "Script/CS_FirebaseController.h"

float CS_PieceSizeWatcher::SizePercent() {
    const CS_FirebaseController* controller = CS_FirebaseController::FirebaseController.get();
    return controller ? controller->bubble_Size_Percent : 100.0f;
}

void CS_PieceSizeWatcher::Update() {
    const float now = SizePercent();
    if (now == sizeLaidOut) return;
    sizeLaidOut = now;
    if (onSizeChanged) onSizeChanged(now);
}
