// Building blocks of the game scene's user interface that its builders share: a rect at an
// anchor, a picture, a bold label and a label bound to the text table. Labels shrink to fit their
// rects, since translations run longer than the English they were sized for.
#pragma once

#include "Script/CS_TextBinder.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "scenes/art/Art.h"

#include <string>

/// A rect of `size` canvas units with its `pivot` at `position` from the point `anchor` of its
/// parent.
inline mb::ui::RectTransform* PlaceRect(mb::engine::Object* o, mb::Vec2 anchor, mb::Vec2 position, mb::Vec2 size,
                                        mb::Vec2 pivot = {0.5f, 0.5f}) {
    auto* r = o->AddComponent<mb::ui::RectTransform>();
    r->anchorMin = anchor;
    r->anchorMax = anchor;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}

/// A bold label in the brown look, taking no presses, drawn smaller where it would not fit.
inline mb::ui::Text* Label(mb::engine::Object* parent, const char* name, mb::Vec2 anchor, mb::Vec2 position, mb::Vec2 size,
                           float fontSize, const std::string& text, mb::Color color) {
    mb::engine::Object* o = parent->CreateChild(name);
    PlaceRect(o, anchor, position, size);
    auto* t = o->AddComponent<mb::ui::Text>();
    t->font = &LanguageFont("en", true);
    t->fontMaterial = &LanguageStyle("en", TextStyle::Brown);
    t->fontSize = fontSize;
    t->text = text;
    t->color = color;
    t->raycastTarget = false;
    t->bestFit = true;
    return t;
}

/// Gives a label that stands over the scenery (not on a card) a cream rim, so it reads on the day
/// sky and the sunset's purple alike.
inline mb::ui::Text* OverScenery(mb::ui::Text* text) {
    text->haloColor = mb::Color::Hex(0xfff4e0);
    text->haloWidth = 4;
    return text;
}

/// Gives a label the default look (a white face with a dark rim): a label on a coloured button.
inline mb::ui::Text* WhiteFaced(mb::ui::Text* text) {
    text->fontMaterial = &LanguageStyle("en", TextStyle::Default);
    return text;
}

/// A label whose text comes from the text table in the current language.
inline mb::ui::Text* Caption(mb::engine::Object* parent, const char* name, mb::Vec2 anchor, mb::Vec2 position,
                             mb::Vec2 size, float fontSize, const char* key, mb::Color color) {
    mb::ui::Text* text = Label(parent, name, anchor, position, size, fontSize, key, color);
    text->gameObject()->AddComponent<CS_TextBinder>()->key = key;
    return text;
}

/// A picture that takes no presses.
inline mb::ui::Image* Picture(mb::engine::Object* parent, const char* name, mb::Vec2 anchor, mb::Vec2 position,
                              mb::Vec2 size, const mb::art::SpritePtr& sprite, bool active = true) {
    mb::engine::Object* o = parent->CreateChild(name, active);
    PlaceRect(o, anchor, position, size);
    auto* image = o->AddComponent<mb::ui::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    return image;
}

/// The cream card picture, sliced so that its rim keeps its width at any size.
inline mb::ui::Image* SlicedPanel(mb::engine::Object* o) {
    auto* image = o->AddComponent<mb::ui::Image>();
    image->sprite = mb::art::Art().panel;
    image->type = mb::ui::Image::Type::Sliced;
    image->borderScale = 2;
    return image;
}
