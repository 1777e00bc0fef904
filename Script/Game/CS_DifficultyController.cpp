#include "Script/Game/CS_DifficultyController.h"
