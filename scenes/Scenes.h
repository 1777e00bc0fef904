// Registers every scene builder of the game with the running engine.
#pragma once

/// Makes "Scene_Boot" and "Scene_Master" (and the scenes on top of it) loadable.
void RegisterAllScenes();

/// The name of the first scene a run loads.
inline constexpr const char* kBootScene = "Scene_Boot";
