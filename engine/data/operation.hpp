// Bindable operations and event fields.
//
// An operation is a member function (or a callable taking the component first) whose parameters
// are codec types, Node* or component pointers; scene data binds it to an event with fixed
// arguments or "$k" for the event's own k-th argument. A Signal<...> field is written as a list of
// bindings and attached with Signal::addBinding, so code that clears its listeners leaves them.
// The registry (registry.hpp) is where operations are declared; this header holds the machinery.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/signal.hpp"
#include "engine/data/codec.hpp"

namespace engine {

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

/// How an operation parameter is kept between the load and the call: pointers to engine objects
/// as Refs (so a destroyed target reads as null), everything else by value.
template <class P>
struct ParamOf {
    using Stored = P;
    static const P& pass(const Stored& v) { return v; }
};
template <class T>
struct ParamOf<T*> {
    static_assert(std::is_base_of_v<Object, T>, "pointer parameters must point to engine objects");
    using Stored = Ref<std::remove_const_t<T>>;
    static T* pass(const Stored& r) { return r.get(); }
};

template <class T>
std::string valueTypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_integral_v<T>)
        return "int";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else if constexpr (std::is_same_v<T, std::string>)
        return "string";
    else if constexpr (std::is_pointer_v<T> || IsRef<T>::value)
        return "object";
    else
        return "value";
}

template <class A>
EventArgInfo eventArgInfo() {
    using D = std::decay_t<A>;
    EventArgInfo info{typeid(D), valueTypeName<D>(), nullptr, nullptr};
    if constexpr (std::is_arithmetic_v<D>)
        info.toNumber = [](const void* p) { return static_cast<double>(*static_cast<const D*>(p)); };
    if constexpr (std::is_pointer_v<D>) {
        if constexpr (std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>)
            info.toObject = [](const void* p) {
                return static_cast<Object*>(
                    const_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(*static_cast<const D*>(p)));
            };
    }
    if constexpr (IsRef<D>::value)
        info.toObject = [](const void* p) { return static_cast<Object*>(static_cast<const D*>(p)->get()); };
    return info;
}

/// Turns the event's argument into a parameter value; empty when the two do not fit.
template <class S>
std::function<S(const void*)> fromEventArg(const EventArgInfo& e) {
    if (e.type == std::type_index(typeid(S))) return [](const void* p) { return *static_cast<const S*>(p); };
    if constexpr (std::is_arithmetic_v<S>) {
        if (e.toNumber) {
            auto num = e.toNumber;
            return [num](const void* p) -> S {
                if constexpr (std::is_same_v<S, bool>)
                    return num(p) != 0;
                else
                    return static_cast<S>(num(p));
            };
        }
    }
    if constexpr (IsRef<S>::value) {
        if (e.toObject) {
            auto obj = e.toObject;
            using T = typename IsRef<S>::Target;
            return [obj](const void* p) { return S(dynamic_cast<T*>(obj(p))); };
        }
    }
    return nullptr;
}

/// Where one argument of a bound call comes from: a value from the data or an event argument.
template <class P>
struct ArgSource {
    using Stored = typename ParamOf<P>::Stored;
    std::shared_ptr<Stored> fixed;
    int event = -1;
    std::function<Stored(const void*)> convert;

    bool init(const Json& j, DecodeContext& ctx, const EventSignature& sig) {
        if (int k = eventArgumentIndex(j); k >= 0) {
            if (k >= static_cast<int>(sig.size()))
                return ctx.fail("the event has no argument $" + std::to_string(k) + " (it has " +
                                std::to_string(sig.size()) + ")"),
                       false;
            convert = fromEventArg<Stored>(sig[k]);
            if (!convert)
                return ctx.fail("the event's argument $" + std::to_string(k) + " (" + sig[k].name +
                                ") cannot be passed as " + valueTypeName<Stored>()),
                       false;
            event = k;
            return true;
        }
        fixed = std::make_shared<Stored>();
        return Codec<Stored>::decode(j, *fixed, ctx);
    }
    Stored get(const void* const* eventArgs) const { return fixed ? *fixed : convert(eventArgs[event]); }
};

template <class... P>
struct TypeList {
    static constexpr size_t size = sizeof...(P);
};

// The target class and parameters of an operation: member functions, or functions and lambdas
// that take the target first.
template <class F>
struct OpSignature;
template <class R, class C, class... P>
struct OpSignature<R (C::*)(P...)> {
    using Class = C;
    using Params = TypeList<P...>;
};
template <class R, class C, class... P>
struct OpSignature<R (C::*)(P...) const> : OpSignature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct OpSignature<R (C::*)(P...) noexcept> : OpSignature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct OpSignature<R (C::*)(P...) const noexcept> : OpSignature<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct OpSignature<R (*)(C&, P...)> {
    using Class = std::remove_const_t<C>;
    using Params = TypeList<P...>;
};
template <class R, class C, class... P>
struct OpSignature<R (*)(C&, P...) noexcept> : OpSignature<R (*)(C&, P...)> {};

template <class M>
struct CallOperator;
template <class R, class L, class C, class... P>
struct CallOperator<R (L::*)(C&, P...) const> {
    using Class = std::remove_const_t<C>;
    using Params = TypeList<P...>;
};
template <class R, class L, class C, class... P>
struct CallOperator<R (L::*)(C&, P...)> : CallOperator<R (L::*)(C&, P...) const> {};

template <class F, bool Plain = std::is_member_function_pointer_v<F> || std::is_pointer_v<F>>
struct OpTraits : OpSignature<F> {};
template <class F>
struct OpTraits<F, false> : CallOperator<decltype(&F::operator())> {};

template <class T, class F, class... P, size_t... I>
std::optional<BoundCall> bindOp(F fn, const Json& args, DecodeContext& ctx, const EventSignature& sig,
                                TypeList<P...>, std::index_sequence<I...>) {
    constexpr size_t n = sizeof...(P);
    static const Json none = Json::array();
    const Json& list = args.is_null() ? none : args;
    if (!list.is_array()) return ctx.expected("a list of arguments", list), std::nullopt;
    if (list.size() != n)
        return ctx.fail("takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
                        std::to_string(list.size())),
               std::nullopt;
    auto sources = std::make_shared<std::tuple<ArgSource<std::decay_t<P>>...>>();
    ctx.keepAlive(sources);
    bool ok = true;
    ((ok =
          [&] {
              auto step = ctx.at(I);
              return std::get<I>(*sources).init(list[I], ctx, sig);
          }() &&
          ok),
     ...);
    if (!ok) return std::nullopt;
    return BoundCall([fn, sources](Object* target, const void* const* ev) {
        (void)ev;  // operations without parameters read no event argument
        T& t = *static_cast<T*>(target);
        std::invoke(fn, t, ParamOf<std::decay_t<P>>::pass(std::get<I>(*sources).get(ev))...);
    });
}

}  // namespace detail

/// The arguments of a Signal<A...> as bindings see them.
template <class... A>
const EventSignature& eventSignature() {
    static const EventSignature sig{detail::eventArgInfo<A>()...};
    return sig;
}

template <class... A>
struct Codec<Signal<A...>> {
    static std::string label() { return "a list of bindings ({\"target\", \"op\", \"args\"})"; }
    static bool decode(const Json& j, Signal<A...>& signal, DecodeContext& ctx) {
        if (!j.is_array()) return ctx.expected(label(), j), false;
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto step = ctx.at(i);
            auto b = ctx.binding(j[i], eventSignature<A...>());
            if (!b) {
                ok = false;
                continue;
            }
            signal.addBinding([b](A... a) {
                std::array<const void*, sizeof...(A)> ev{static_cast<const void*>(std::addressof(a))...};
                b->invoke(ev.data());
            });
        }
        return ok;
    }
    static Json encode(const Signal<A...>& s) {
        return Json{{"bindings", s.bindingCount()}, {"listeners", s.listenerCount()}};
    }
};

}  // namespace engine
