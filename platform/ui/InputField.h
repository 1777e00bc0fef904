// A single-line text input field: a press on it focuses it, a press anywhere else unfocuses it,
// and while it has the focus it takes typed text, Backspace and Enter. The field shows its text
// through a child text element (drawn plain: a typed backslash-n stays two characters), the
// placeholder through another while the text is empty, and a blinking caret after the text.
// Text being composed in an input method shows after the text but is not part of it until the
// input method commits it. One field at a time has the focus.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphic.h"

#include <functional>
#include <string>
#include <string_view>

namespace mb::ui {

class Text;

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsWellFormedUtf8(std::string_view text);
/// The code points in well-formed UTF-8 (a malformed byte counts as one).
size_t CodePointCount(std::string_view text);
/// The UTF-16 code units of well-formed UTF-8: two for a code point past U+FFFF (a malformed byte counts as one).
size_t Utf16Length(std::string_view text);
/// The well-formed code points of `piece` that a single line may hold, at most `room` UTF-16 units of them:
/// malformed bytes and control characters (C0, DEL, C1, line and paragraph separators, so also
/// newline and tab) are dropped.
std::string FilterLineText(std::string_view piece, size_t room);

/// How the window's text input follows the focus: `active` true when a field takes the focus (or
/// moves while it has it), with its rect in screen pixels for the input method's candidate list;
/// false when no field has the focus any more. Unset (headless runs) nothing is called.
using TextInputHook = void (*)(bool active, Rect screen);

class InputField : public engine::Component, public PointerHandler {
public:
    /// The typed text, UTF-8. Code may set it; typing keeps it within characterLimit.
    std::string text;
    /// Characters typing may bring the text to, counted in UTF-16 units as the ranking's rules
    /// count names (an emoji takes two); 0 leaves it unlimited.
    int characterLimit = 0;
    /// The element that shows the text (set plain by the field).
    engine::Ref<Text> textComponent;
    /// Shown while the text is empty; its own text is the hint.
    engine::Ref<Text> placeholder;
    /// The caret, on a child rect of its own, drawn after the text while focused; unset draws none.
    engine::Ref<Graphic> caret;
    /// Called after Enter (the field lets go of the focus first). Optional.
    std::function<void(const std::string&)> onSubmit;
    /// Called after typing or Backspace changed the text. Optional.
    std::function<void(const std::string&)> onValueChanged;

    bool IsFocused() const;
    /// Takes the focus (from any other field). Ignored while the field is not active.
    void Select();
    /// Lets go of the focus, dropping any text being composed.
    void Deselect();
    /// The text being composed in the input method (empty when none).
    const std::string& compositionText() const { return composition_; }
    /// What the text element shows: the text followed by the text being composed.
    std::string shownText() const { return text + composition_; }

    /// The field that has the focus, or nullptr.
    static InputField* Focused();
    /// Routes one engine event: keyboard events to the focused field, and a press on anything
    /// but the focused field (`pressed` is the handler the press goes to) unfocuses it. Called
    /// by the event system from the engine's event hook.
    static void HandleEvent(const engine::InputEvent& event, PointerHandler* pressed);
    /// Installs the window's text-input hook; nullptr removes it. Main thread, at start-up.
    static void SetTextInputHook(TextInputHook hook);

    void OnPointerDown(const PointerEventData&) override;
    void BeforeDraw() override;

protected:
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Insert(std::string_view piece);
    void Backspace();
    void Submit();
    void SetComposition(std::string composition);
    // Shows the text or the placeholder as they stand now.
    void SyncLabel();
    void PlaceCaret();
    void RestartBlink() { blinkSeconds_ = 0; }

    std::string composition_;
    double blinkSeconds_ = 0;
    Rect inputRect_;   // the rect last handed to the text-input hook
};

} // namespace mb::ui
