// Registers every scene builder of the game with the running engine.
#pragma once

/// Makes "Scene_Boot" and "Scene_Master" (and the scenes on top of it) loadable.
void RegisterAllScenes();

/// Draws the small pictures that the scenes' panels make for themselves (switches, stars,
/// icons), so that building the scenes finds them drawn. Safe on any thread, once or more.
void BakeSceneArt();

/// The name of the first scene a run loads.
inline constexpr const char* kBootScene = "Scene_Boot";
