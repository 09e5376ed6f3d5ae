// Codecs: how a C++ value is written in scene data and read back as JSON.
//
// Codec<T> has `static bool decode(const Json&, T&, DecodeContext&)` (reports mistakes through the
// context and returns false), `static Json encode(const T&)` and, optionally,
// `static std::string label()` naming what the data should hold ("a number").
// Provided: bool, integers, float/double, std::string, Vec2, Vec3, Color ([r, g, b(, a)] or
// "#rrggbb[aa]"), enums registered with TypeRegistry::enumeration, std::vector<T>, std::set<T>,
// Ref<Node> and Ref<Component type> (scene paths), Ref<resource type> (resource names).
// Specialise Codec for a new value type; Signal fields are in operation.hpp.
#pragma once

#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/data/decode_context.hpp"
#include "engine/data/json.hpp"

namespace engine {

// The general template is declared but not defined, so using a type without a codec fails to
// compile. The second parameter lets enable_if switch on specialisations for whole families:
// integers, floating-point types and enums.
template <class T, class Enable = void>
struct Codec;

namespace detail {
// The answer is false unless the specialisation below applies, which it does only when
// Codec<T>::label() is a valid expression. This is what makes label() optional.
template <class T, class = void>
struct HasLabel : std::false_type {};
template <class T>
struct HasLabel<T, std::void_t<decltype(Codec<T>::label())>> : std::true_type {};
}  // namespace detail

/// What the data should hold for a T, for messages.
template <class T>
std::string codecLabel() {
    // The branch not taken is not instantiated, so a codec without a label still compiles here.
    if constexpr (detail::HasLabel<T>::value)
        return Codec<T>::label();
    else
        return "a value";
}

template <>
struct Codec<bool> {
    static std::string label() { return "true or false"; }
    // Only the JSON values true and false pass; 0, 1 and "true" are refused. As in the other
    // codecs, the comma expression reports first and then returns false.
    static bool decode(const Json& j, bool& out, DecodeContext& ctx) {
        if (!j.is_boolean()) return ctx.expected(label(), j), false;
        out = j.get<bool>();
        return true;
    }
    static Json encode(bool v) { return v; }
};

// bool is an integral type too, but it has its own codec above and is left out here.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string label() { return "a whole number"; }
    static bool decode(const Json& j, T& out, DecodeContext& ctx) {
        // Non-negative numbers in parsed text arrive as unsigned, so only the upper bound can be
        // broken. The comparison is made in 64 bits before narrowing: for an 8-bit unsigned T, 255
        // passes and 256 is refused instead of wrapping to 0.
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return ctx.fail("number out of range"), false;
            out = static_cast<T>(v);
            return true;
        }
        if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            // For an 8-bit signed T, -128 passes and -129 fails; for an unsigned T the minimum is
            // 0, so every negative number fails. The v > 0 test must come before the cast, since a
            // negative value cast to unsigned would look enormous and be refused.
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
                return ctx.fail("number out of range"), false;
            out = static_cast<T>(v);
            return true;
        }
        // Numbers written with a fraction or exponent land here, even 2.0: nothing is rounded to a
        // whole number.
        return ctx.expected(label(), j), false;
    }
    static Json encode(T v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string label() { return "a number"; }
    // Whole numbers are accepted as well. The value passes through double, so a float field gets
    // the nearest float to what was written.
    static bool decode(const Json& j, T& out, DecodeContext& ctx) {
        if (!j.is_number()) return ctx.expected(label(), j), false;
        out = static_cast<T>(j.get<double>());
        return true;
    }
    static Json encode(T v) { return static_cast<double>(v); }
};

template <>
struct Codec<std::string> {
    static std::string label() { return "a string"; }
    static bool decode(const Json& j, std::string& out, DecodeContext& ctx) {
        if (!j.is_string()) return ctx.expected(label(), j), false;
        out = j.get<std::string>();
        return true;
    }
    static Json encode(const std::string& v) { return v; }
};

namespace detail {
/// Reads a list of `min`..`max` numbers into `out`; returns how many were read (0 after a mistake).
size_t decodeNumbers(const Json& j, float* out, size_t min, size_t max, const std::string& label,
                     DecodeContext& ctx);
}  // namespace detail

template <>
struct Codec<Vec2> {
    static std::string label() { return "[x, y]"; }
    static bool decode(const Json& j, Vec2& out, DecodeContext& ctx) {
        float v[2];
        // The numbers go into a local array first, so a failed decode leaves `out` as it was.
        if (!detail::decodeNumbers(j, v, 2, 2, label(), ctx)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static Json encode(Vec2 v) { return Json::array({double(v.x), double(v.y)}); }
};

template <>
struct Codec<Vec3> {
    static std::string label() { return "[x, y] or [x, y, z]"; }
    static bool decode(const Json& j, Vec3& out, DecodeContext& ctx) {
        // decodeNumbers writes only as many entries as the list holds, so z keeps this 0 when two
        // are given: [3, 4] becomes (3, 4, 0).
        float v[3] = {0, 0, 0};
        if (!detail::decodeNumbers(j, v, 2, 3, label(), ctx)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static Json encode(Vec3 v) { return Json::array({double(v.x), double(v.y), double(v.z)}); }
};

template <>
struct Codec<Color> {
    static std::string label() { return "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb[aa]\""; }
    static bool decode(const Json& j, Color& out, DecodeContext& ctx);
    // All four channels are written as numbers, alpha included, even if the colour was read from a
    // hex string.
    static Json encode(Color c) { return Json::array({double(c.r), double(c.g), double(c.b), double(c.a)}); }
};

/// The names of an enum's values, as TypeRegistry::enumeration registers them.
template <class E>
struct EnumNames {
    static inline std::string typeName;
    static inline std::vector<std::pair<std::string, E>> entries;
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // The registered names are listed in the message. With none registered, the message says so,
    // which points at the missing enumeration() call and not at the data.
    static std::string label() {
        std::string s = "one of";
        for (auto& [name, value] : EnumNames<E>::entries) s += " \"" + name + "\"";
        return EnumNames<E>::entries.empty() ? "a name (none registered for this enum)" : s;
    }
    // Names must match exactly, including case, and a number is not taken as an enum value.
    static bool decode(const Json& j, E& out, DecodeContext& ctx) {
        if (j.is_string())
            for (auto& [name, value] : EnumNames<E>::entries)
                if (name == j.get_ref<const std::string&>()) {
                    out = value;
                    return true;
                }
        return ctx.expected(label(), j), false;
    }
    // If several names share a value, the first one registered is written. A value without a name
    // is written as its underlying number.
    static Json encode(E v) {
        for (auto& [name, value] : EnumNames<E>::entries)
            if (value == v) return name;
        return static_cast<std::underlying_type_t<E>>(v);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string label() { return "a list of " + codecLabel<T>(); }
    static bool decode(const Json& j, std::vector<T>& out, DecodeContext& ctx) {
        if (!j.is_array()) return ctx.expected(label(), j), false;
        // Elements keep their addresses from here on: references inside resolve into them later.
        out.clear();
        // Sizing once up front gives every element its final address before any is decoded. An
        // element that fails keeps its slot, so index i here remains index i in the data.
        out.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            // Adds the index to the JSON path for this iteration only, so a mistake in the third
            // element is reported under "/2".
            auto step = ctx.at(i);
            if constexpr (std::is_same_v<T, bool>) {
                bool v = false;
                // vector<bool> packs its values and cannot hand out a bool&, so the value goes
                // through a local. Decode stands left of && in both branches, so it still runs
                // after an earlier failure and every bad element is reported.
                ok = Codec<bool>::decode(j[i], v, ctx) && ok;
                out[i] = v;
            } else {
                ok = Codec<T>::decode(j[i], out[i], ctx) && ok;
            }
        }
        return ok;
    }
    static Json encode(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<T>::encode(e));
        return a;
    }
};

template <class T>
struct Codec<std::set<T>> {
    static std::string label() { return "a list of " + codecLabel<T>(); }
    // Duplicates merge without an error: [1, 1, 2] gives two members. A bad element is left out
    // and makes the result false, but the rest are still read.
    static bool decode(const Json& j, std::set<T>& out, DecodeContext& ctx) {
        if (!j.is_array()) return ctx.expected(label(), j), false;
        out.clear();
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto step = ctx.at(i);
            T v{};
            if (Codec<T>::decode(j[i], v, ctx))
                out.insert(std::move(v));
            else
                ok = false;
        }
        return ok;
    }
    // Members are written in the set's own order, not in the order the data listed them.
    static Json encode(const std::set<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<T>::encode(e));
        return a;
    }
};

namespace detail {
// Splits Ref fields in two: nodes and components are found by path once the build is complete, and
// everything else is looked up at once as a resource by name.
template <class T>
constexpr bool isSceneObject = std::is_same_v<T, Node> || std::is_base_of_v<Component, T>;

// Packs what the non-template DecodeContext::reference needs to know about T. For components, the
// `accepts` test is what makes the later static_cast to T* in Codec<Ref<T>>::decode valid.
template <class T>
RefSpec refSpecFor() {
    RefSpec s;
    s.component = !std::is_same_v<T, Node>;
    s.type = typeid(T);
    s.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    return s;
}

/// "@/Canvas/home" for a node, "@/Canvas/home:Image" for a component, the name for a resource.
Json encodeObjectRef(const Object* obj, std::type_index staticType);
}  // namespace detail

template <class T>
struct Codec<Ref<T>> {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> fields need an engine object type");
    static std::string label() {
        if constexpr (std::is_same_v<T, Node>)
            return "a node path (\"@/Canvas/home\")";
        else if constexpr (std::is_base_of_v<Component, T>)
            return "a component path (\"@/Canvas/home:Type\")";
        else
            return "a resource name";
    }
    static bool decode(const Json& j, Ref<T>& out, DecodeContext& ctx) {
        if constexpr (detail::isSceneObject<T>) {
            // The field is empty until BuildSession::finish() runs the queued lookup. True here
            // means only that the reference was well formed; a path that leads nowhere is reported
            // later.
            out.reset();
            // The queued lookup writes through this address, so the field must neither move nor
            // die before finish() has run.
            Ref<T>* target = &out;
            return ctx.reference(j, detail::refSpecFor<T>(),
                                 [target](Object* o) { *target = Ref<T>(static_cast<T*>(o)); });
        } else {
            Object* o = nullptr;
            // Success can still leave `o` null, for a null or empty name, or in a check that only
            // looks whether the file exists. The field is then empty.
            if (!ctx.resource(typeid(T), j, o)) return false;
            out = Ref<T>(static_cast<T*>(o));
            return true;
        }
    }
    static Json encode(const Ref<T>& r) { return detail::encodeObjectRef(r.get(), typeid(T)); }
};

}  // namespace engine
