// Build switch values from the compile definitions that CMake's options set.
#include "scenes/BuildConfig.h"

BuildSwitches BuildSwitches::FromBuild() {
    BuildSwitches s;
    s.isRealBuild = MB_BUILD_isRealBuild;
    s.AdsOff = MB_BUILD_AdsOff;
    s.CheatMenuOn = MB_BUILD_CheatMenuOn;
    s.isPloddexTestBuild = MB_BUILD_isPloddexTestBuild;
    s.UI_OnOff = MB_BUILD_UI_OnOff;
    return s;
}

bool BuildSwitches::Set(const std::string& name, const std::string& value) {
    bool v = false;
    if (value == "true" || value == "1") v = true;
    else if (value == "false" || value == "0") v = false;
    else return false;
    if (name == "isRealBuild") isRealBuild = v;
    else if (name == "AdsOff") AdsOff = v;
    else if (name == "CheatMenuOn") CheatMenuOn = v;
    else if (name == "isPloddexTestBuild") isPloddexTestBuild = v;
    else if (name == "UI_OnOff") UI_OnOff = v;
    else return false;
    return true;
}

BuildSwitches& CurrentBuildSwitches() {
    static BuildSwitches switches = BuildSwitches::FromBuild();
    return switches;
}
