// The skin controller's scene data: both face sets from the art book, the play screen's shared
// sprites and the two in-game music clips.
#pragma once

class CS_SkinController;

/// Sets every scene-data field of `skins`; draws the art book on first use (main thread).
void DressSkinController(CS_SkinController& skins);
