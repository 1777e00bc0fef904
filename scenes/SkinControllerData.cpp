// Both face sets come as per-level pairs (default face, then shocked face), each face sized to
// its level's collider.
#include "scenes/SkinControllerData.h"

#include "Script/CS_SkinController.h"
#include "scenes/GameUi.h"
#include "scenes/art/Art.h"
#include "scenes/sound/SoundBank.h"

void DressSkinController(CS_SkinController& skins) {
    const mb::art::ArtBook& art = mb::art::Art();
    skins.skin_Bubble_Default = SkinFaceList(mb::art::kSkinDefault);
    skins.skin_Bubble_Cat = SkinFaceList(mb::art::kSkinCat);
    skins.skin_Game_Button_Pause_Default = art.buttons.pauseSunset;
    skins.skin_Game_BestScore_Bg = art.scoreBg;
    skins.skin_Game_NextFruit_Bg = art.nextBubbleBg;
    skins.bgm_Pahse_1_Default = mb::sound::Sounds().InGameMusic;
    skins.bgm_Pahse_2_Default = mb::sound::Sounds().CrisisMusic;
}
