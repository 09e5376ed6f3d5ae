/*
 * Declares the event system and the input hook to a type registry, giving a hook one property per
 * entry kind, whose getter copies handler lists out of the hook and whose setter adds entries to
 * it.
 */
#include "engine/input/input_types.hpp"

#include "engine/data/registry.hpp"
#include "engine/input/event_system.hpp"

namespace engine {
namespace {

InputHookEntries entriesOf(const InputHook& hook, InputHookKind kind) {
    InputHookEntries out;
    // entry() only looks; it is not const because callers join handlers through what it returns.
    auto& h = const_cast<InputHook&>(hook);
    for (size_t i = 0; i < hook.entryCount(kind); ++i) out.entries.push_back(*h.entry(kind, i));
    return out;
}

void addEntries(InputHook& hook, InputHookKind kind, const InputHookEntries& v) {
    // Appends and never replaces: setting "drag" with one entry on a hook that already has one
    // leaves two, the new one last.
    for (auto& e : v.entries) hook.addEntry(kind) = e;
}

}  // namespace

void registerInputTypes(TypeRegistry& r) {
    r.add<EventSystem>("EventSystem").field("dragThreshold", &EventSystem::dragThreshold);

    auto hook = r.add<InputHook>("InputHook");
    for (InputHookKind kind : {InputHookKind::Scroll, InputHookKind::Drag, InputHookKind::BeginDrag,
                               InputHookKind::EndDrag, InputHookKind::Drop})
        hook.property(
            inputHookKindName(kind), [kind](const InputHook& h) { return entriesOf(h, kind); },
            [kind](InputHook& h, const InputHookEntries& v) { addEntries(h, kind, v); });
}

}  // namespace engine
