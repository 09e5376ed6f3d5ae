// An input hook: a component that turns the pointer input reaching its node into handler calls.
// It holds entries of five kinds (scroll, drag, begin-drag, end-drag, drop), each a list of
// handlers; add entries with addEntry(), join handlers to an existing entry with entry(), and
// destroy the component to remove them all. Whatever entries it has, a live hook receives the
// node's drags, scrolls and drops, so a hook on a page captures that page's drags from anything
// above it until it is destroyed. It does not receive clicks.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/receivers.hpp"

namespace engine {

enum class InputHookKind { Scroll, Drag, BeginDrag, EndDrag, Drop };

/// "scroll", "drag", "beginDrag", "endDrag", "drop" (as scene data writes them), or nothing.
std::optional<InputHookKind> inputHookKindFromName(std::string_view name);
const char* inputHookKindName(InputHookKind kind);

class InputHook : public Component, public DragReceiver, public ScrollReceiver, public DropReceiver {
public:
    using Handlers = Signal<const PointerEvent&>;

    /// Adds an entry of this kind after the existing ones and returns its handler list.
    Handlers& addEntry(InputHookKind kind);
    /// The index-th entry of this kind (in the order added), or null.
    Handlers* entry(InputHookKind kind, size_t index = 0);
    size_t entryCount(InputHookKind kind) const;

    void onBeginDrag(const PointerEvent& e) override { fire(InputHookKind::BeginDrag, e); }
    void onDrag(const PointerEvent& e) override { fire(InputHookKind::Drag, e); }
    void onEndDrag(const PointerEvent& e) override { fire(InputHookKind::EndDrag, e); }
    void onScroll(const PointerEvent& e) override { fire(InputHookKind::Scroll, e); }
    void onDrop(const PointerEvent& e) override { fire(InputHookKind::Drop, e); }

private:
    struct Entry {
        InputHookKind kind;
        Handlers handlers;
    };
    /// Runs every entry of the kind in order. A handler destroying the hook ends the hook's
    /// input from the next event on; the event under way reaches every entry.
    void fire(InputHookKind kind, const PointerEvent& e);

    // Entries keep their address while handlers add more (a handler may join others mid-event).
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace engine
