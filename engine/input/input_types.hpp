// The input layer's part of scene data: EventSystem and InputHook as component types.
// The app calls registerInputTypes on its registry once at start. An input hook's entries are written by
// kind, each key adding one entry whose handlers are the bindings listed:
//   {"type": "InputHook", "drag": [{"target": "@/Canvas/map:Panner", "op": "pan"}], "drop": [...]}
// Read back, a kind lists one {"bindings", "listeners"} per entry of that kind, in order.
// An operation may take the event itself (`void pan(const PointerEvent&)`, bound with "$0"); include
// this header where such an operation is registered.
#pragma once

#include <vector>

#include "engine/data/operation.hpp"
#include "engine/input/input_hook.hpp"
#include "engine/input/pointer_event.hpp"

namespace engine {

class TypeRegistry;

/// A pointer event reaches an operation only as the event's own argument ("$0"): data cannot
/// write one. Read back, it shows where the pointer is and how far it moved, in screen pixels.
template <>
struct Codec<PointerEvent> {
    static std::string label() { return "the event's own pointer event, \"$0\""; }
    static bool decode(const Json& j, PointerEvent&, DecodeContext& ctx) {
        return ctx.expected(label(), j), false;
    }
    static Json encode(const PointerEvent& e) {
        return Json{{"position", Codec<Vec2>::encode(e.position)}, {"delta", Codec<Vec2>::encode(e.delta)}};
    }
};

/// The entries of one kind of an input hook, as scene data writes and reads them.
struct InputHookEntries {
    std::vector<InputHook::Handlers> entries;
};

template <>
struct Codec<InputHookEntries> {
    static std::string label() { return Codec<InputHook::Handlers>::label(); }
    /// A list of bindings: one entry with them.
    static bool decode(const Json& j, InputHookEntries& out, DecodeContext& ctx) {
        out.entries.assign(1, {});
        return Codec<InputHook::Handlers>::decode(j, out.entries.front(), ctx);
    }
    static Json encode(const InputHookEntries& v) {
        Json a = Json::array();
        for (auto& e : v.entries) a.push_back(Codec<InputHook::Handlers>::encode(e));
        return a;
    }
};

/// Declares EventSystem and InputHook. Calling it again on the same registry declares the same again.
void registerInputTypes(TypeRegistry& r);

}  // namespace engine
