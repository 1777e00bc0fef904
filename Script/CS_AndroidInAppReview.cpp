// Registers the manager's handle; its behaviour comes with its own feature.
#include "Script/CS_AndroidInAppReview.h"

mb::engine::Ref<CS_AndroidInAppReview> CS_AndroidInAppReview::AndroidInAppReview;

void CS_AndroidInAppReview::Awake() { AndroidInAppReview = this; }
