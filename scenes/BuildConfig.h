// The build switches of this build, as the scenes' definitions set them on the application
// root. Defaults come from the build (CMake options); the command line may override them.
#pragma once

#include <string>

struct BuildSwitches {
    bool isRealBuild = false;
    bool AdsOff = false;
    bool CheatMenuOn = false;
    bool isPloddexTestBuild = false;
    bool UI_OnOff = false;

    /// The values this binary was built with.
    static BuildSwitches FromBuild();
    /// Sets one switch by its name from "true"/"false"/"1"/"0"; false for an unknown name or value.
    bool Set(const std::string& name, const std::string& value);
};

/// The switches the scene builders use; the app sets them before the first scene loads.
BuildSwitches& CurrentBuildSwitches();
