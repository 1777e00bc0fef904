// The skin manager of the master scene: builds the piece face tables for the saved skin
// and saves the record whenever the skin is applied.
#pragma once

#include "platform/engine/Component.h"

#include <string>

class CS_SkinController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_SkinController> instance;

    /// Applies skin `skinName` ("" default, "Cat" the cat set) and saves the whole record.
    void ChangeSkin(const std::string& skinName);

protected:
    void Awake() override;
};
