// The older share button's press: nothing happens.
#include "Script/UI/InGame/CS_Button_Share.h"

void CS_Button_Share::Click_ButtonShare() {}
