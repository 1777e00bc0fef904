// The consent popup of the master scene, shown before the first game to Korean-language players:
// two boxes, privacy and terms; the press that ticks the second records the consent for good
// and loads the game. There is no confirm button.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class CS_AgreementPopup : public mb::engine::Component {
public:
    /// The privacy box's check mark; the box counts as ticked while it shows.
    mb::engine::Ref<mb::engine::Object> go_Check_Privacy;
    /// The terms box's check mark, likewise.
    mb::engine::Ref<mb::engine::Object> go_Check_Service;

    /// Bound to the privacy box: flips its mark, and agrees once both show. Main thread.
    void Click_Check_Privacy();
    /// Bound to the terms box: flips its mark, and agrees once both show. Main thread.
    void Click_Check_Service();
    /// Sends "first_agreement", saves the consent, loads the game and hides the popup.
    void BothAgreed();
    /// Bound to the popup's links: open the settings' "links.privacyUrl" / "links.termsUrl"
    /// (only http or https addresses; anything else is refused with a warning).
    void Click_OpenPrivacyPolicy();
    void Click_OpenTermsOfService();

private:
    void Flip(const mb::engine::Ref<mb::engine::Object>& mark);
};
