/*
 * Keeps handler lists in entries tagged with a kind, which several entries may share, and fires
 * the matching ones in list order.
 */
#include "engine/input/input_hook.hpp"

namespace engine {

namespace {
// Indexed by enum value, so the order must match InputHookKind.
constexpr const char* kNames[] = {"scroll", "drag", "beginDrag", "endDrag", "drop"};
}

std::optional<InputHookKind> inputHookKindFromName(std::string_view name) {
    for (int i = 0; i < 5; ++i)
        if (name == kNames[i]) return static_cast<InputHookKind>(i);
    return std::nullopt;
}

const char* inputHookKindName(InputHookKind kind) { return kNames[static_cast<int>(kind)]; }

InputHook::Handlers& InputHook::addEntry(InputHookKind kind) {
    // Each entry is allocated separately, so the returned reference survives growth of entries_.
    entries_.push_back(std::make_unique<Entry>(Entry{kind, {}}));
    return entries_.back()->handlers;
}

InputHook::Handlers* InputHook::entry(InputHookKind kind, size_t index) {
    // Only matching entries use up index: in scroll, drag, scroll, scroll index 1 is the third
    // entry.
    for (auto& e : entries_)
        if (e->kind == kind && index-- == 0) return &e->handlers;
    return nullptr;
}

size_t InputHook::entryCount(InputHookKind kind) const {
    size_t n = 0;
    for (auto& e : entries_) n += e->kind == kind;
    return n;
}

void InputHook::fire(InputHookKind kind, const PointerEvent& e) {
    // Entries added by a handler during this event take part from the next event on.
    size_t count = entries_.size();
    // Indexing stays valid if a handler's addEntry reallocates entries_.
    for (size_t i = 0; i < count; ++i)
        if (entries_[i]->kind == kind) entries_[i]->handlers.invoke(e);
}

}  // namespace engine
