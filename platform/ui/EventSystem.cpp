// Pointer dispatch.
#include "platform/ui/EventSystem.h"

#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"

#include <utility>

namespace mb::ui {

namespace {

struct Press {
    engine::Ref<engine::Component> owner;   // the handler's component, to know it is alive
    PointerHandler* handler = nullptr;
    Vec2 pressPosition;
    Vec2 last;
};

Press gPress;

bool IsHitTarget(const engine::Object* object) {
    for (auto& c : object->components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h->isRaycastTarget()) return true;
    }
    return false;
}

engine::Component* ComponentOf(engine::Object* object, PointerHandler* handler) {
    for (; object; object = object->parent())
        for (auto& c : object->components())
            if (dynamic_cast<PointerHandler*>(c.get()) == handler) return c.get();
    return nullptr;
}

PointerHandler* LiveHandler() {
    engine::Component* owner = gPress.owner.get();
    if (!owner || !owner->isActiveAndEnabled()) return nullptr;
    return gPress.handler;
}

// The first live handler above the held one's object that takes the press over on this move.
std::pair<engine::Component*, PointerHandler*> DragTaker(const PointerEventData& data) {
    engine::Component* owner = gPress.owner.get();
    if (!owner || !owner->gameObject()) return {nullptr, nullptr};
    for (engine::Object* o = owner->gameObject()->parent(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && h != gPress.handler && c->isActiveAndEnabled())
                if (h->TakesOverDrag(data)) return {c.get(), h};
    return {nullptr, nullptr};
}

} // namespace

engine::Object* EventSystem::Raycast(Vec2 screen) {
    engine::Object* hit = nullptr;
    // The walk is in draw order, so the last hit is the topmost.
    Canvas::VisitAll([&](const UiNode& node) {
        if (node.screenRect.Contains(screen) && (!node.clip || node.clip->Contains(screen)) &&
            IsHitTarget(node.object))
            hit = node.object;
    });
    return hit;
}

PointerHandler* EventSystem::HandlerFor(engine::Object* object) {
    for (engine::Object* o = object; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled()) return h;
    return nullptr;
}

void EventSystem::Reset() { gPress = {}; }

void EventSystem::HandleEvent(const engine::InputEvent& event) {
    using Type = engine::InputEvent::Type;
    PointerEventData data{event.position, gPress.pressPosition, event.position - gPress.last};
    switch (event.type) {
    case Type::PointerDown: {
        gPress = {};
        engine::Object* hit = Raycast(event.position);
        PointerHandler* handler = HandlerFor(hit);
        gPress.pressPosition = gPress.last = event.position;
        // A press anywhere but on the focused input field takes its focus away.
        InputField::HandleEvent(event, handler);
        if (!handler) return;
        gPress.handler = handler;
        gPress.owner = ComponentOf(hit, handler);
        data = {event.position, event.position, {}};
        handler->OnPointerDown(data);
        break;
    }
    case Type::PointerMove:
        if (PointerHandler* h = LiveHandler()) {
            if (auto [owner, taker] = DragTaker(data); taker) {
                // A scroll view above the pressed button takes the press: the button lets go.
                h->OnPointerUp(data);
                gPress.owner = owner;
                gPress.handler = h = taker;
            }
            h->OnDrag(data);
        }
        gPress.last = event.position;
        break;
    case Type::PointerUp: {
        PointerHandler* h = LiveHandler();
        gPress = {};
        if (!h) return;
        h->OnPointerUp(data);
        // The up handler may have hidden things; the click needs the same handler under the pointer.
        if (HandlerFor(Raycast(event.position)) == h) h->OnPointerClick(data);
        break;
    }
    default:
        // Typed text, compositions and editing keys go to the focused input field.
        InputField::HandleEvent(event, nullptr);
        break;
    }
}

} // namespace mb::ui
