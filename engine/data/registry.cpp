/*
 * Keeps the descriptions of component and resource types that let other code find, create and
 * inspect objects by name. Registration goes through emplace(), which owns each TypeInfo by name
 * and indexes it by C++ type; the builder then fills in its fields and operations. Lookups walk
 * from a type through its bases, resolving each base in the same registry at the time of asking.
 * Reading a field goes from object to type to FieldInfo, whose read function yields JSON. Type
 * names for messages sit in one table that registries share.
 */
#include "engine/data/registry.hpp"

#include <filesystem>

#include "engine/core/assets.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {

std::unordered_map<std::type_index, std::string>& namesByType() {
    static std::unordered_map<std::type_index, std::string> names;
    return names;
}

// Bases are looked up by C++ type when asked, so layers may register in any order; the
// depth cap keeps a base declared in a loop from hanging a lookup.
constexpr int maxBaseDepth = 32;

}  // namespace

// An unknown type gives a reference to a static empty string, so the result can be held without a
// null check.
const std::string& registeredTypeName(std::type_index type) {
    static const std::string none;
    auto& names = namesByType();
    auto it = names.find(type);
    return it == names.end() ? none : it->second;
}

// Null when no base was declared or the base is not registered here; either way a walk up the
// chain just ends.
const TypeInfo* TypeInfo::base() const { return base_ ? registry_->find(*base_) : nullptr; }

// Compares addresses, so both types must come from the same registry. A type counts as being
// itself.
bool TypeInfo::isA(const TypeInfo& other) const {
    int depth = 0;
    for (const TypeInfo* t = this; t && depth < maxBaseDepth; t = t->base(), ++depth)
        if (t == &other) return true;
    return false;
}

// The nearest declaration wins: a field redeclared in a derived type hides the base's. The pointer
// leads into fields_, so adding fields to that type later can invalidate it.
const FieldInfo* TypeInfo::field(std::string_view name) const {
    int depth = 0;
    for (const TypeInfo* t = this; t && depth < maxBaseDepth; t = t->base(), ++depth)
        for (auto& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view name) const {
    int depth = 0;
    for (const TypeInfo* t = this; t && depth < maxBaseDepth; t = t->base(), ++depth)
        for (auto& o : t->ops_)
            if (o.name == name) return &o;
    return nullptr;
}

// A name declared in both a type and its base appears twice here; dump() skips the repeat.
std::vector<std::string> TypeInfo::fieldNames() const {
    std::vector<std::string> out;
    int depth = 0;
    for (const TypeInfo* t = this; t && depth < maxBaseDepth; t = t->base(), ++depth)
        for (auto& f : t->fields_) out.push_back(f.name);
    return out;
}

std::vector<std::string> TypeInfo::opNames() const {
    std::vector<std::string> out;
    int depth = 0;
    for (const TypeInfo* t = this; t && depth < maxBaseDepth; t = t->base(), ++depth)
        for (auto& o : t->ops_) out.push_back(o.name);
    return out;
}

// A repeated name is replaced in place, so it keeps its position in the field order.
void TypeInfo::addField(FieldInfo f) {
    for (auto& existing : fields_)
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    fields_.push_back(std::move(f));
}

void TypeInfo::addOp(OpInfo o) {
    for (auto& existing : ops_)
        if (existing.name == o.name) {
            existing = std::move(o);
            return;
        }
    ops_.push_back(std::move(o));
}

std::string ResourceType::findFile(const std::string& resourceName) const {
    std::error_code ec;
    // Without extensions the resource name must already be the complete file name.
    if (extensions.empty()) {
        std::string p = Assets::path(folder + resourceName);
        return std::filesystem::is_regular_file(p, ec) ? p : std::string();
    }
    for (auto& ext : extensions) {
        std::string p = Assets::path(folder + resourceName + ext);
        // The error_code overload returns false on a file system error instead of throwing, so the
        // search moves on to the next extension.
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

// With extensions .png and .jpg the text reads "<path>.png or <path>.jpg".
std::string ResourceType::describeFiles(const std::string& resourceName) const {
    if (extensions.empty()) return Assets::path(folder + resourceName);
    std::string s;
    for (auto& ext : extensions) s += (s.empty() ? "" : " or ") + Assets::path(folder + resourceName + ext);
    return s;
}

TypeRegistry::TypeRegistry() { registerEngineCoreTypes(*this); }

TypeInfo& TypeRegistry::emplace(std::string name, std::type_index type) {
    auto it = byName_.find(name);
    TypeInfo* info;
    if (it != byName_.end()) {
        // The TypeInfo object is reused, so pointers to it held elsewhere stay valid and see the
        // new declaration.
        info = it->second.get();
        // The old C++ type may since have been registered under another name; its entry is dropped
        // only if it still points at this info.
        if (auto old = byType_.find(info->type_); old != byType_.end() && old->second == info)
            byType_.erase(old);
        info->type_ = type;
        info->base_.reset();
        info->create_ = nullptr;
        info->is_ = nullptr;
        info->fields_.clear();
        info->ops_.clear();
    } else {
        // The constructor is private to TypeInfo's friends, so std::make_unique could not call it.
        auto owned = std::unique_ptr<TypeInfo>(new TypeInfo(*this, name, type));
        info = owned.get();
        byName_.emplace(name, std::move(owned));
    }
    // One C++ type under two names keeps both in byName_, but lookup by type gives the latest.
    byType_[type] = info;
    nameType(type, name);
    return *info;
}

void TypeRegistry::nameType(std::type_index type, const std::string& name) { namesByType()[type] = name; }

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::typeOf(const Object* obj) const {
    if (!obj) return nullptr;
    if (const TypeInfo* exact = find(typeid(*obj))) return exact;
    // An unregistered subclass: the most derived registered type it is an instance of.
    const TypeInfo* best = nullptr;
    // For an unregistered subclass of GameController, "Component" matches first in name order,
    // then GameController replaces it because it isA Component. Of unrelated matches, the first by
    // name stays.
    for (auto& [name, info] : byName_)
        if (info->isInstance(obj) && (!best || info->isA(*best))) best = info.get();
    return best;
}

const ResourceType* TypeRegistry::resourceType(std::type_index type) const {
    auto it = resources_.find(type);
    return it == resources_.end() ? nullptr : it->second.get();
}

std::vector<std::string> TypeRegistry::typeNames() const {
    std::vector<std::string> out;
    for (auto& [name, info] : byName_) out.push_back(name);
    return out;
}

namespace {
// A component's switch reads as `enabled`, the name scene data writes it under.
std::optional<Json> enabledFlag(const Object* obj, std::string_view field) {
    auto* c = dynamic_cast<const Component*>(obj);
    if (field != "enabled" || !c) return std::nullopt;
    return Json(c->enabled());
}
}  // namespace

// A registered field named "enabled" takes precedence over the component's switch. A null object
// gives nullopt.
std::optional<Json> TypeRegistry::read(const Object* obj, std::string_view field) const {
    const TypeInfo* t = typeOf(obj);
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f) return enabledFlag(obj, field);
    return f->read(obj);
}

Json TypeRegistry::dump(const Object* obj) const {
    Json out = Json::object();
    const TypeInfo* t = typeOf(obj);
    if (!t) return out;
    // Derived names come first and field() returns the nearest declaration, so a hidden base field
    // never overwrites the derived value.
    for (auto& name : t->fieldNames())
        if (!out.contains(name)) out[name] = t->field(name)->read(obj);
    return out;
}

// "@/Canvas/home:GameController.speed" splits into path "Canvas/home", type "GameController" and
// field "speed". On failure value stays empty and error says which step failed.
FieldValue TypeRegistry::readField(const World& world, std::string_view fieldPath) const {
    FieldValue out;
    std::string_view s = fieldPath;
    if (s.rfind("@/", 0) == 0) s.remove_prefix(2);
    size_t colon = s.find(':');
    // The dot is searched for after the colon, so dots in node names do not split the path.
    size_t dot = colon == std::string_view::npos ? colon : s.find('.', colon);
    if (colon == std::string_view::npos || dot == std::string_view::npos) {
        out.error.append("\"").append(fieldPath).append("\" is not PATH:Type.field");
        return out;
    }
    std::string path(s.substr(0, colon));
    std::string typeName(s.substr(colon + 1, dot - colon - 1));
    std::string fieldName(s.substr(dot + 1));
    Node* n = world.findPath(path);
    if (!n) {
        out.error = "no node at \"" + path + "\"";
        return out;
    }
    const TypeInfo* t = find(typeName);
    if (!t) {
        out.error = "unknown component type '" + typeName + "'";
        return out;
    }
    const FieldInfo* f = t->field(fieldName);
    // "enabled" passes without a registered field because the component's own switch answers for
    // it below.
    if (!f && fieldName != "enabled") {
        out.error = typeName + " has no field '" + fieldName + "'";
        return out;
    }
    // Takes the first match in component order. A derived component answers to its base's name,
    // and one being destroyed is passed over.
    for (auto& c : n->components())
        if (!c->isDestroying() && t->isInstance(c.get())) {
            out.value = f ? f->read(c.get()) : *enabledFlag(c.get(), fieldName);
            return out;
        }
    out.error = "no " + typeName + " on \"" + path + "\"";
    return out;
}

// Built on the first call, with the core types already in it.
TypeRegistry& registry() {
    static TypeRegistry r;
    return r;
}

void registerEngineCoreTypes(TypeRegistry& r) {
    r.add<Node>("Node").op("setActive", &Node::setActive);
    // add() makes Component the default base of other component types, which is how op() finds
    // setEnabled on them.
    r.add<Component>("Component").abstract().op("setEnabled", &Component::setEnabled);
}

}  // namespace engine
