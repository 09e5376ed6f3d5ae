// The type registry: the one place where a component type declares its name,
// its fields and its bindable operations, and where a layer declares how its
// resource types load. The scene loader, the validator and test runners all go
// through it. The app builds a registry of its own (story::registerAllTypes)
// and calls each layer's registration function on it at start:
//
//   void registerGameController(engine::TypeRegistry& r) {
//       r.add<GameController>("GameController")
//           .field("movie", &GameController::movie)              // Ref<Movie>: "@/Canvas/movie:Movie"
//           .field("speed", &GameController::speed, Bindable)    // settable from a binding ("op": "set")
//           .property("page", &GameController::page, &GameController::setPage)
//           .op("Play", &GameController::Play);                   // void Play(engine::Node*)
//   }
//
// Base classes register their own fields once and derived types name them with .base<B>();
// every component type has Component's operations (setEnabled), nodes have setActive.
// Registering a name again replaces the earlier declaration.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/data/codec.hpp"
#include "engine/data/contract.hpp"
#include "engine/data/operation.hpp"

namespace engine {

class World;

/// Options of a field: `Bindable` lets scene bindings set it ({"op": "set", "field": ...}).
struct FieldOptions {
    bool bindable = false;
};
inline constexpr FieldOptions Bindable{true};

struct FieldInfo {
    std::string name;
    std::string label;  // what the data should hold, for messages
    bool bindable = false;
    /// Decodes a value into the field of `obj` (an instance of the declaring type).
    std::function<bool(Object* obj, const Json& value, DecodeContext& ctx)> decode;
    /// The field's current value as JSON.
    std::function<Json(const Object* obj)> read;
    /// Compiles a binding that sets the field to a value from the data or "$k".
    std::function<std::optional<BoundCall>(const Json& value, DecodeContext&, const EventSignature&)> bindSet;
};

struct OpInfo {
    std::string name;
    size_t arity = 0;
    std::function<std::optional<BoundCall>(const Json& args, DecodeContext&, const EventSignature&)> bind;
};

class TypeRegistry;

class TypeInfo {
public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    /// False for abstract types and bases that only lend their fields (Graphic, Component).
    bool creatable() const { return static_cast<bool>(create_); }
    std::unique_ptr<Component> create() const { return create_ ? create_() : nullptr; }
    bool isInstance(const Object* obj) const { return obj && is_(obj); }
    const TypeInfo* base() const;
    /// This type or one derived from `other`.
    bool isA(const TypeInfo& other) const;
    /// A field of this type or of one of its bases.
    const FieldInfo* field(std::string_view name) const;
    const OpInfo* op(std::string_view name) const;
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    /// Every field name, bases last, for messages and dumps.
    std::vector<std::string> fieldNames() const;
    std::vector<std::string> opNames() const;
    /// The type's own contract (contract.hpp), or an empty function.
    const std::function<void(const Component&, ContractReport&)>& contract() const { return contract_; }

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;
    TypeInfo(const TypeRegistry& r, std::string name, std::type_index type)
        : registry_(&r), name_(std::move(name)), type_(type) {}
    void addField(FieldInfo f);
    void addOp(OpInfo o);

    const TypeRegistry* registry_;
    std::string name_;
    std::type_index type_;
    std::optional<std::type_index> base_;
    std::function<std::unique_ptr<Component>()> create_;
    bool (*is_)(const Object*) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<OpInfo> ops_;
    std::function<void(const Component&, ContractReport&)> contract_;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// A data member of T (or of a base of T).
    template <class C, class V>
    TypeBuilder& field(std::string name, V C::*member, FieldOptions options = {}) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base of it");
        static_assert(!std::is_function_v<V>, "use .op() for member functions");
        FieldInfo f;
        f.name = std::move(name);
        f.label = codecLabel<V>();
        f.bindable = options.bindable;
        f.decode = [member](Object* o, const Json& j, DecodeContext& ctx) {
            return Codec<V>::decode(j, static_cast<T*>(o)->*member, ctx);
        };
        f.read = [member](const Object* o) { return Codec<V>::encode(static_cast<const T*>(o)->*member); };
        if constexpr (std::is_copy_assignable_v<V>)
            f.bindSet = [member](const Json& v, DecodeContext& ctx, const EventSignature& sig) {
                return makeSetter<V>(v, ctx, sig, [member](T& t, const V& value) { t.*member = value; });
            };
        info_.addField(std::move(f));
        return *this;
    }

    /// A value that goes through a getter and a setter (member functions or callables taking T).
    /// Setters run once every path of the build is resolved, in the order the fields were written.
    template <class G, class S>
    TypeBuilder& property(std::string name, G getter, S setter, FieldOptions options = {}) {
        using V = std::decay_t<std::invoke_result_t<G, const T&>>;
        FieldInfo f;
        f.name = std::move(name);
        f.label = codecLabel<V>();
        f.bindable = options.bindable;
        f.decode = [setter](Object* o, const Json& j, DecodeContext& ctx) {
            auto value = std::make_shared<V>();
            const bool ok = Codec<V>::decode(j, *value, ctx);
            // Paths inside the value resolve later, into it: it lives as long as the build,
            // and is handed to the setter only when all of it decoded.
            T* t = static_cast<T*>(o);
            ctx.afterResolve([t, value, setter, ok] {
                if (ok) std::invoke(setter, *t, *value);
            });
            return ok;
        };
        f.read = [getter](const Object* o) {
            return Codec<V>::encode(std::invoke(getter, *static_cast<const T*>(o)));
        };
        f.bindSet = [setter](const Json& v, DecodeContext& ctx, const EventSignature& sig) {
            return makeSetter<V>(v, ctx, sig,
                                 [setter](T& t, const V& value) { std::invoke(setter, t, value); });
        };
        info_.addField(std::move(f));
        return *this;
    }

    /// A bindable operation: a member function of T (or a base), or a callable taking T& first.
    template <class F>
    TypeBuilder& op(std::string name, F fn) {
        using Traits = detail::OpTraits<F>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>, "the operation must act on the type");
        using Params = typename Traits::Params;
        OpInfo o;
        o.name = std::move(name);
        o.arity = Params::size;
        o.bind = [fn](const Json& args, DecodeContext& ctx, const EventSignature& sig) {
            return detail::bindOp<T>(fn, args, ctx, sig, Params{}, std::make_index_sequence<Params::size>{});
        };
        info_.addOp(std::move(o));
        return *this;
    }

    /// Fields and operations of a registered base class apply to this type too.
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        info_.base_ = std::type_index(typeid(B));
        return *this;
    }

    /// The type lends its fields to derived types but cannot be added from data itself.
    TypeBuilder& abstract() {
        info_.create_ = nullptr;
        return *this;
    }

    /// What a component of this type needs of the scene around it, for `story --check`
    /// (contract.hpp). Derived types are held to it too.
    TypeBuilder& contract(std::function<void(const T&, ContractReport&)> rules) {
        info_.contract_ = [rules = std::move(rules)](const Component& c, ContractReport& report) {
            rules(static_cast<const T&>(c), report);
        };
        return *this;
    }

private:
    template <class V, class Apply>
    static std::optional<BoundCall> makeSetter(const Json& v, DecodeContext& ctx, const EventSignature& sig,
                                               Apply apply) {
        auto src = std::make_shared<detail::ArgSource<V>>();
        if (!src->init(v, ctx, sig)) return std::nullopt;
        return BoundCall(
            [src, apply](Object* o, const void* const* ev) { apply(*static_cast<T*>(o), src->get(ev)); });
    }

    TypeInfo& info_;
};

/// A file a resource loads from: its name ("art/home/title") and the file found for it.
struct ResourceFile {
    std::string name;
    std::string path;  // empty when the type has no extensions
};

class ResourceType {
public:
    std::string name;                     // "Texture", for messages
    std::string folder;                   // prefix below the assets folder, e.g. "shaders/"
    std::vector<std::string> extensions;  // tried in order, e.g. {".png"}
    std::function<std::unique_ptr<Object>(const ResourceFile&, std::string& error)> load;
    /// When set, the validator asks this instead of loading (for types that need a device to load).
    std::function<bool(const std::string& name)> exists;
    /// When set, the validator also runs this once on the file of every resource of the type that
    /// scenes, templates or code name: a closer look than loading or existence (a picture's pixels
    /// decode, a shader compiles on the GL context that is current). False, with `error` saying
    /// what is wrong ("does not decode: ..."), when the file fails it.
    std::function<bool(const ResourceFile&, std::string& error)> checkFile;

    /// The first existing file for a name, or empty.
    std::string findFile(const std::string& resourceName) const;
    /// The files looked for, for messages.
    std::string describeFiles(const std::string& resourceName) const;
};

template <class T>
class ResourceTypeBuilder {
public:
    explicit ResourceTypeBuilder(ResourceType& t) : type_(t) {}
    ResourceTypeBuilder& folder(std::string prefix) {
        type_.folder = std::move(prefix);
        return *this;
    }
    ResourceTypeBuilder& extensions(std::vector<std::string> exts) {
        type_.extensions = std::move(exts);
        return *this;
    }
    /// How one resource loads; return null and set `error` when it cannot.
    ResourceTypeBuilder& load(std::function<std::unique_ptr<T>(const ResourceFile&, std::string& error)> fn) {
        type_.load = [fn](const ResourceFile& f, std::string& error) -> std::unique_ptr<Object> {
            return fn(f, error);
        };
        return *this;
    }
    /// The validator checks that a file with one of the extensions exists instead of loading.
    ResourceTypeBuilder& existsCheck() {
        ResourceType* t = &type_;
        type_.exists = [t](const std::string& name) { return !t->findFile(name).empty(); };
        return *this;
    }
    ResourceTypeBuilder& existsCheck(std::function<bool(const std::string& name)> fn) {
        type_.exists = std::move(fn);
        return *this;
    }
    /// What else the validator checks of each file (ResourceType::checkFile).
    ResourceTypeBuilder& checkFile(std::function<bool(const ResourceFile&, std::string& error)> fn) {
        type_.checkFile = std::move(fn);
        return *this;
    }

private:
    ResourceType& type_;
};

/// A field read through the registry: the value, or why there is none.
struct FieldValue {
    std::optional<Json> value;
    std::string error;
};

class TypeRegistry {
public:
    /// Comes with the core types (Node and Component and their operations).
    TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    template <class T>
    TypeBuilder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Object, T>);
        TypeInfo& info = emplace(std::move(name), typeid(T));
        info.is_ = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> &&
                      !std::is_abstract_v<T>)
            info.create_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>)
            info.base_ = std::type_index(typeid(Component));
        return TypeBuilder<T>(info);
    }

    /// Names for an enum's values. Names belong to the C++ type, so every registry shares them.
    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, E>> entries) {
        static_assert(std::is_enum_v<E>);
        EnumNames<E>::typeName = std::move(name);
        EnumNames<E>::entries = std::move(entries);
    }

    /// How resources of type T load, declared by the layer that owns T.
    template <class T>
    ResourceTypeBuilder<T> resource(std::string name) {
        static_assert(std::is_base_of_v<Object, T>);
        auto& slot = resources_[std::type_index(typeid(T))];
        slot = std::make_unique<ResourceType>();
        slot->name = std::move(name);
        nameType(typeid(T), slot->name);
        return ResourceTypeBuilder<T>(*slot);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const {
        return find(typeid(T));
    }
    /// The registered type closest to an object's own type (its exact type when registered).
    const TypeInfo* typeOf(const Object* obj) const;
    const ResourceType* resourceType(std::type_index type) const;
    std::vector<std::string> typeNames() const;

    /// A field of an object as JSON (for "expect field" checks and debugging).
    std::optional<Json> read(const Object* obj, std::string_view field) const;
    /// Every field of an object, by name.
    Json dump(const Object* obj) const;
    /// A field by path from the scene root: "Canvas/home:GameController.speed" (a leading "@/" is allowed).
    FieldValue readField(const World& world, std::string_view fieldPath) const;

    /// A template that code copies by name (instantiate("quote")) rather than a scene naming it:
    /// `story --check` reports it when it is missing or its root has no component of `rootType`.
    /// `usedBy` says whose code copies it, for the message.
    struct RequiredTemplate {
        std::string name, rootType, usedBy;
    };
    void requireTemplate(std::string name, std::string rootType, std::string usedBy) {
        requiredTemplates_.push_back({std::move(name), std::move(rootType), std::move(usedBy)});
    }
    const std::vector<RequiredTemplate>& requiredTemplates() const { return requiredTemplates_; }

    /// A resource that code loads by name (resource<Texture>("Lumora_VHS1"), a material made
    /// from the shader "Lumora/Real_VHS") rather than a scene naming it: `story --check` reports
    /// it when it is missing or its file fails its type's check. `usedBy` says whose code loads it.
    struct RequiredResource {
        std::type_index type;
        std::string name, usedBy;
    };
    template <class T>
    void requireResource(std::string name, std::string usedBy) {
        requiredResources_.push_back({std::type_index(typeid(T)), std::move(name), std::move(usedBy)});
    }
    const std::vector<RequiredResource>& requiredResources() const { return requiredResources_; }

    /// A file below the assets folder that code reads itself, not as a scene, template or resource
    /// ("links.json"): `story --check` runs `check` on it with the file's path, and the checker
    /// adds what is wrong with it to `problems` (a missing file too, when that is a mistake).
    struct FileCheck {
        std::string file;
        std::function<void(const std::string& path, std::vector<LoadError>& problems)> check;
    };
    void checkFile(std::string file,
                   std::function<void(const std::string& path, std::vector<LoadError>& problems)> check) {
        fileChecks_.push_back({std::move(file), std::move(check)});
    }
    const std::vector<FileCheck>& fileChecks() const { return fileChecks_; }

private:
    TypeInfo& emplace(std::string name, std::type_index type);
    static void nameType(std::type_index type, const std::string& name);

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::type_index, std::unique_ptr<ResourceType>> resources_;
    std::vector<RequiredTemplate> requiredTemplates_;
    std::vector<RequiredResource> requiredResources_;
    std::vector<FileCheck> fileChecks_;
};

/// A registry for the process, used where no other is given (installSceneLoader(world),
/// checkAssets(root)). The story builds a registry of its own (StoryApp, `story --check`).
TypeRegistry& registry();

/// Node (setActive) and Component (setEnabled, and "set" for bindable fields); every registry
/// starts with them, so calling this again is harmless.
void registerEngineCoreTypes(TypeRegistry& r);

}  // namespace engine
