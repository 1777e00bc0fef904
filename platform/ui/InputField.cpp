// Input field focus, typing and caret. The focus is one weak handle, so a field whose scene goes
// away simply stops being focused; the window's text input follows the focus through one hook,
// which keeps SDL out of this file and lets headless runs type with no window at all.
#include "platform/ui/InputField.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdint>

namespace mb::ui {

namespace {

engine::Ref<InputField> gFocused;
TextInputHook gTextInputHook = nullptr;

// The caret shows for the first half of each second, and again from the start at every change.
constexpr double kBlinkPeriod = 1.0;

// The length of the well-formed sequence starting at byte i, decoded into cp; 0 when malformed.
size_t DecodeOne(std::string_view s, size_t i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    uint32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, cp = lead & 0x1f, min = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, cp = lead & 0x0f, min = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return length;
}

bool IsLineControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029;
}

} // namespace

bool IsWellFormedUtf8(std::string_view text) {
    uint32_t cp;
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeOne(text, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    uint32_t cp;
    for (size_t i = 0; i < text.size(); ++count) {
        const size_t length = DecodeOne(text, i, cp);
        i += length == 0 ? 1 : length;
    }
    return count;
}

size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = DecodeOne(text, i, cp);
        units += length != 0 && cp >= 0x10000 ? 2 : 1;
        i += length == 0 ? 1 : length;
    }
    return units;
}

std::string FilterLineText(std::string_view piece, size_t room) {
    std::string out;
    uint32_t cp;
    for (size_t i = 0; i < piece.size() && room > 0;) {
        const size_t length = DecodeOne(piece, i, cp);
        if (length == 0) {
            ++i;
            continue;
        }
        if (!IsLineControl(cp)) {
            // Past U+FFFF a character takes two units, as the ranking's rules count names.
            const size_t units = cp >= 0x10000 ? 2 : 1;
            if (units > room) break;
            out.append(piece.substr(i, length));
            room -= units;
        }
        i += length;
    }
    return out;
}

InputField* InputField::Focused() {
    InputField* field = gFocused.get();
    return field && field->isActiveAndEnabled() ? field : nullptr;
}

bool InputField::IsFocused() const { return Focused() == this; }

void InputField::SetTextInputHook(TextInputHook hook) { gTextInputHook = hook; }

void InputField::Select() {
    if (!isActiveAndEnabled() || IsFocused()) return;
    if (InputField* other = Focused()) other->Deselect();
    gFocused = this;
    RestartBlink();
    inputRect_ = FrameOf(gameObject()).ScreenRect();
    if (gTextInputHook) gTextInputHook(true, inputRect_);
    SyncLabel();
}

void InputField::Deselect() {
    // Only the handle is compared: a field being disabled or destroyed still lets go.
    if (gFocused.get() != this) return;
    gFocused = nullptr;
    composition_.clear();
    if (gTextInputHook) gTextInputHook(false, {});
    SyncLabel();
    if (Graphic* g = caret.get()) g->SetEnabled(false);
}

void InputField::HandleEvent(const engine::InputEvent& event, PointerHandler* pressed) {
    using Type = engine::InputEvent::Type;
    InputField* field = Focused();
    if (!field) return;
    switch (event.type) {
    case Type::PointerDown:
        if (pressed != field) field->Deselect();
        break;
    case Type::Text: field->Insert(event.text); break;
    case Type::Composition: field->SetComposition(FilterLineText(event.text, SIZE_MAX)); break;
    case Type::KeyDown:
        if (event.key == engine::Key::Backspace) field->Backspace();
        if (event.key == engine::Key::Enter) field->Submit();
        break;
    default: break;
    }
}

void InputField::Insert(std::string_view piece) {
    // A commit ends the composition, whatever of it the limit lets in.
    composition_.clear();
    size_t room = SIZE_MAX;
    if (characterLimit > 0) {
        const size_t have = Utf16Length(text);
        const auto limit = static_cast<size_t>(characterLimit);
        room = have < limit ? limit - have : 0;
    }
    const std::string accepted = FilterLineText(piece, room);
    RestartBlink();
    SyncLabel();
    if (accepted.empty()) return;
    text += accepted;
    SyncLabel();
    if (onValueChanged) {
        auto handler = onValueChanged;   // copied: the handler may replace it
        handler(text);
    }
}

void InputField::Backspace() {
    // While composing, Backspace belongs to the input method.
    if (!composition_.empty() || text.empty()) return;
    size_t cut = text.size() - 1;
    // Back over continuation bytes to the lead byte of the last code point (at most three).
    for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80; ++k) --cut;
    uint32_t cp;
    if (DecodeOne(text, cut, cp) != text.size() - cut) cut = text.size() - 1;   // a stray byte goes alone
    text.erase(cut);
    RestartBlink();
    SyncLabel();
    if (onValueChanged) {
        auto handler = onValueChanged;
        handler(text);
    }
}

void InputField::Submit() {
    if (!composition_.empty()) return;   // Enter commits the composition first
    Deselect();
    if (onSubmit) {
        auto handler = onSubmit;
        handler(text);
    }
}

void InputField::SetComposition(std::string composition) {
    composition_ = std::move(composition);
    RestartBlink();
    SyncLabel();
}

void InputField::SyncLabel() {
    const std::string shown = shownText();
    if (Text* label = textComponent.get()) {
        label->plainText = true;
        if (label->text != shown) label->text = shown;
    }
    if (Text* hint = placeholder.get()) {
        const bool empty = shown.empty();
        if (hint->enabled() != empty) hint->SetEnabled(empty);
    }
}

void InputField::Update() {
    blinkSeconds_ = std::fmod(blinkSeconds_ + engine::Time::unscaledDeltaTime(), kBlinkPeriod);
    // Code may have set the text since the last frame; the driver reads the label without a draw.
    SyncLabel();
}

void InputField::BeforeDraw() {
    SyncLabel();
    PlaceCaret();
    if (!IsFocused() || !gTextInputHook) return;
    // The candidate list follows the field when the screen or the layout changes.
    const Rect now = FrameOf(gameObject()).ScreenRect();
    if (now.x != inputRect_.x || now.y != inputRect_.y || now.w != inputRect_.w || now.h != inputRect_.h) {
        inputRect_ = now;
        gTextInputHook(true, inputRect_);
    }
}

void InputField::PlaceCaret() {
    Graphic* mark = caret.get();
    if (!mark) return;
    const bool shown = IsFocused() && blinkSeconds_ < kBlinkPeriod / 2;
    if (mark->enabled() != shown) mark->SetEnabled(shown);
    auto* caretRect = mark->gameObject()->GetComponent<RectTransform>();
    Text* label = textComponent.get();
    if (!shown || !label || !caretRect) return;

    // Lay the text out now, as it will draw, to find where it ends.
    const UiFrame textFrame = FrameOf(label->gameObject());
    const Rect rect = textFrame.ScreenRect();
    label->Rebuild(rect.w, std::fabs(textFrame.scale.y));
    const render::RgbaImage* image = label->cachedImage();
    const float width = image ? static_cast<float>(image->width()) : 0;
    const float start = label->alignment == TextAlign::Left    ? rect.x
                        : label->alignment == TextAlign::Right ? rect.x + rect.w - width
                                                               : rect.x + (rect.w - width) / 2;
    const float end = std::round(start) + width;

    const engine::Object* parent = mark->gameObject()->parent();
    const UiFrame parentFrame = FrameOf(parent);
    const float anchorX = parentFrame.local.x + caretRect->anchorMin.x * parentFrame.local.w;
    caretRect->anchoredPosition.x = parentFrame.FromScreen({end, rect.y}).x - anchorX;
}

void InputField::OnPointerDown(const PointerEventData&) { Select(); }

void InputField::OnDisable() { Deselect(); }

void InputField::OnDestroy() { Deselect(); }

} // namespace mb::ui
