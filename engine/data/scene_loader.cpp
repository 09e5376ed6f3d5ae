/*
 * Turns scene and template JSON into nodes and components of a world, either to keep or only to
 * collect mistakes. A build suspends the world's lifecycle, lets Builder walk the JSON
 * recursively, finishes the session and hands the top nodes to finishBuild(), which wakes them or
 * takes them out again. Mistakes are recorded as the walk goes on, so one run can report many. A
 * template use goes through the same walk, with its "set" values waiting in a table until the node
 * they name is made. Parsed templates are cached and shared by their copies.
 */
#include "engine/data/scene_loader.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/core/assets.hpp"
#include "engine/core/component.hpp"
#include "engine/data/build_session.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/resources.hpp"

namespace engine {
namespace {

using detail::BuildSession;
using detail::FileScope;

std::string sceneFile(const std::string& name) { return Assets::path("scenes/" + name + ".json"); }
std::string templateFile(const std::string& name) { return Assets::path("templates/" + name + ".json"); }

/// One "set" entry of a template use: a field (or the active flag) of a node inside the copy.
struct Override {
    std::string nodePath;              // relative to the copy's root, "" for the root itself
    const TypeInfo* type = nullptr;    // null for the node's active flag
    const FieldInfo* field = nullptr;  // null with a type: the component's switch, `enabled`
    const Json* value = nullptr;
    FileScope* scope = nullptr;  // the file the value was written in
    std::string jsonPath;
    // Set once a node or component has taken the value. An entry still unset after the copy is
    // built is reported as a mistake.
    bool used = false;
};

// Lives on the stack of the buildUse() call that fills it. The root stays null until buildNode()
// makes the copy's root, and the table is searched only from then on.
struct OverrideTable {
    Node* root = nullptr;
    std::vector<Override> entries;
};

/// The path of `n` below `root` ("a/b"), "" for the root, empty optional when not below it.
std::optional<std::string> relativePath(const Node* n, const Node* root) {
    // Climbs from n and puts each name in front: for b under a under the root, the path grows from
    // "b" to "a/b". Running out of parents without meeting the root means n lies outside it.
    std::string path;
    for (; n; n = n->parent()) {
        if (n == root) return path;
        path = path.empty() ? n->name : n->name + "/" + path;
    }
    return std::nullopt;
}

// Follows the path one name at a time and gives null at the first name that is not found. An empty
// path gives root itself.
Node* findRelative(Node* root, const std::string& path) {
    Node* n = root;
    size_t start = 0;
    while (n && start < path.size()) {
        size_t slash = path.find('/', start);
        n = n->find(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return n;
}

// Reports each unknown key together with the list of allowed ones. The callers ignore the result
// and go on decoding, so the keys that are known are still read and checked.
bool checkKeys(const Json& j, std::initializer_list<const char*> allowed, DecodeContext& ctx,
               const char* what) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : allowed) known = known || it.key() == k;
        if (known) continue;
        std::string list;
        for (const char* k : allowed) list += std::string(list.empty() ? "" : ", ") + k;
        auto step = ctx.at(it.key());
        ctx.fail("unknown key '" + it.key() + "' in " + what + " (" + list + ")");
        ok = false;
    }
    return ok;
}

/// Builds the nodes of one file (and the templates it uses) into the world.
class Builder {
public:
    Builder(BuildSession& s, SceneLoader& loader) : s_(s), loader_(loader) {}

    /// `openings` are the override tables of the template uses whose copy this node's root is.
    Node* buildNode(const Json& j, Node* parent, FileScope* scope, const std::string& path, bool topLevel,
                    std::vector<OverrideTable*> openings) {
        DecodeContext ctx(s_, scope, parent, path);
        if (!j.is_object()) {
            ctx.expected("a node (an object)", j);
            return nullptr;
        }
        if (j.contains("template")) return buildUse(j, parent, scope, path, topLevel, std::move(openings));
        // Everything that walks a tree of nodes may recurse once a level.
        int depth = 0;
        // Counts every ancestor in the world, so a copy made below an existing node starts from
        // that node's depth. A node with kMaxNodeDepth ancestors is refused. Template uses branch
        // off before this test, but the root of their copy comes back through here.
        for (const Node* p = parent; p; p = p->parent()) ++depth;
        if (depth >= kMaxNodeDepth) {
            ctx.fail("nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
            return nullptr;
        }
        checkKeys(j, {"name", "active", "rect", "transform", "components", "children", "keepAcrossLoads"},
                  ctx, "a node");
        std::string name = "Node";
        if (auto it = j.find("name"); it != j.end()) {
            auto step = ctx.at("name");
            Codec<std::string>::decode(*it, name, ctx);
        }
        Node* n = parent ? parent->addChild(name) : s_.world.createNode(name);
        if (topLevel) scope->top.emplace_back(name, n);
        // Several tables open at once when a template's root is itself a template use. They arrive
        // outermost first and tables_ keeps that order, which the override lookups rely on. They
        // must be in place before applyProps() builds this node's components.
        for (OverrideTable* t : openings) {
            t->root = n;
            tables_.push_back(t);
        }
        applyProps(n, j, scope, path);
        // Runs after applyProps(), so that an "active" from a "set" replaces the one written on
        // the node.
        applyNodeOverrides(n);
        return n;
    }

    // Nodes whose data asks to outlive a scene load. The world hears of them only in
    // finishBuild(), and only when the build is kept.
    std::vector<Node*> keep;

private:
    // active, rect, transform, keepAcrossLoads, components, children: what a node and a template use share.
    void applyProps(Node* n, const Json& j, FileScope* scope, const std::string& path) {
        // Called for a node's own JSON, for the keys a template use writes on its copy's root, and
        // for an "into" entry. On a node that is already filled, components and children are added
        // to those it has, while single values are overwritten.
        DecodeContext ctx(s_, scope, n, path);
        if (auto it = j.find("active"); it != j.end()) {
            auto step = ctx.at("active");
            bool active = true;
            if (Codec<bool>::decode(*it, active, ctx)) n->setActive(active);
        }
        // Comes before "transform", because decodeTransform() asks whether the node is a rect and
        // then refuses a "position".
        if (auto it = j.find("rect"); it != j.end()) {
            auto step = ctx.at("rect");
            n->makeRect();
            decodeRect(n->rect(), *it, ctx);
        }
        if (auto it = j.find("transform"); it != j.end()) {
            auto step = ctx.at("transform");
            decodeTransform(n, *it, ctx);
        }
        if (auto it = j.find("keepAcrossLoads"); it != j.end()) {
            auto step = ctx.at("keepAcrossLoads");
            bool kept = false;
            if (Codec<bool>::decode(*it, kept, ctx) && kept) {
                if (n->parent())
                    ctx.fail("only a top-level node can be kept across scene loads");
                else
                    keep.push_back(n);
            }
        }
        if (auto it = j.find("components"); it != j.end()) {
            auto step = ctx.at("components");
            if (!it->is_array()) ctx.expected("a list of components", *it);
            // An object has a size too, so the loop tests is_array() as well. A value of the wrong
            // kind is reported once and nothing is built from it.
            for (size_t i = 0; it->is_array() && i < it->size(); ++i)
                buildComponent(n, (*it)[i], scope, ctx.path() + "/" + std::to_string(i));
        }
        if (auto it = j.find("children"); it != j.end()) {
            auto step = ctx.at("children");
            if (!it->is_array()) ctx.expected("a list of nodes", *it);
            for (size_t i = 0; it->is_array() && i < it->size(); ++i)
                buildNode((*it)[i], n, scope, ctx.path() + "/" + std::to_string(i), false, {});
        }
    }

    void decodeRect(RectLayout& r, const Json& j, DecodeContext& ctx) {
        if (!j.is_object()) return ctx.expected("a rect {anchorMin, anchorMax, anchor, pivot, pos, size}", j);
        checkKeys(j, {"anchor", "anchorMin", "anchorMax", "pivot", "pos", "size"}, ctx, "a rect");
        // "anchor" first, so that anchorMin or anchorMax written beside it refine it.
        if (auto it = j.find("anchor"); it != j.end()) {
            auto step = ctx.at("anchor");
            // There are three forms. "fill" spreads the anchors from 0 to 1 and zeroes the size
            // unless one is written; four numbers such as [0, 0, 1, 0.5] give the minimum (0, 0)
            // and the maximum (1, 0.5); a single point sets both corners to itself.
            if (it->is_string() && it->get_ref<const std::string&>() == "fill") {
                r.anchorMin = {0, 0};
                r.anchorMax = {1, 1};
                if (!j.contains("size")) r.sizeDelta = {0, 0};
            } else if (float v[4]; it->is_array() && it->size() == 4 &&
                                   detail::decodeNumbers(*it, v, 4, 4, "[minX, minY, maxX, maxY]", ctx)) {
                r.anchorMin = {v[0], v[1]};
                r.anchorMax = {v[2], v[3]};
            } else if (Vec2 a; Codec<Vec2>::decode(*it, a, ctx)) {
                r.anchorMin = r.anchorMax = a;
            }
        }
        struct Key {
            const char* name;
            Vec2* target;
        } keys[] = {{"anchorMin", &r.anchorMin},
                    {"anchorMax", &r.anchorMax},
                    {"pivot", &r.pivot},
                    {"pos", &r.anchoredPosition},
                    {"size", &r.sizeDelta}};
        // Only keys that are written touch the rect; the rest keep what it already had.
        for (auto& k : keys)
            if (auto it = j.find(k.name); it != j.end()) {
                auto step = ctx.at(k.name);
                Codec<Vec2>::decode(*it, *k.target, ctx);
            }
    }

    void decodeTransform(Node* n, const Json& j, DecodeContext& ctx) {
        if (!j.is_object()) return ctx.expected("a transform {position, scale, rotation}", j);
        checkKeys(j, {"position", "scale", "rotation"}, ctx, "a transform");
        if (auto it = j.find("position"); it != j.end()) {
            auto step = ctx.at("position");
            Vec3 p;
            if (n->isRect())
                ctx.fail("a rect node is placed with \"rect\": {\"pos\": [x, y]}");
            else if (Codec<Vec3>::decode(*it, p, ctx))
                n->setLocalPosition(p);
        }
        if (auto it = j.find("scale"); it != j.end()) {
            auto step = ctx.at("scale");
            // z starts at 1 because two numbers are enough: [2, 3] gives the scale (2, 3, 1), and
            // the plain number 2 gives (2, 2, 1).
            float v[3] = {1, 1, 1};
            if (it->is_number())
                n->setLocalScale(Vec3(it->get<float>(), it->get<float>(), 1));
            else if (detail::decodeNumbers(*it, v, 2, 3, "a number or [x, y] or [x, y, z]", ctx))
                n->setLocalScale({v[0], v[1], v[2]});
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            auto step = ctx.at("rotation");
            // A plain number turns the node about z only, so 90 becomes the angles (0, 0, 90). An
            // array needs all three.
            if (it->is_number())
                n->setLocalEulerAngles({0, 0, it->get<float>()});
            else if (float v[3]; detail::decodeNumbers(*it, v, 3, 3, "degrees about z or [x, y, z]", ctx))
                n->setLocalEulerAngles({v[0], v[1], v[2]});
        }
    }

    // The component is attached first and filled afterwards: fields from the JSON unless a "set"
    // value replaces them, then the "set" values. An unknown or abstract type is reported and no
    // component is added.
    void buildComponent(Node* n, const Json& j, FileScope* scope, const std::string& path) {
        DecodeContext ctx(s_, scope, n, path);
        if (!j.is_object()) return ctx.expected("a component {\"type\": ...}", j);
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string())
            return ctx.fail("a component needs \"type\": a type name");
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        const TypeInfo* type = s_.types.find(typeName);
        if (!type || !type->creatable()) {
            auto step = ctx.at("type");
            return ctx.fail(type ? typeName + " cannot be added from data (it is abstract)"
                                 : "unknown component type '" + typeName + "'");
        }
        Component* c = n->addComponent(type->create());
        if (s_.checking) s_.built.push_back({Ref<Component>(c), scope->file, path});
        // Values set by template uses replace what the template wrote; the outermost use wins.
        std::vector<std::pair<std::string, Override*>> overrides;
        // tables_ is read outermost first and the first entry for a field is taken. If an outer
        // and an inner use both set Label.text on this node, the outer entry goes into overrides
        // and the inner one finds its name already seen. Both are marked used, since the inner one
        // did find its target and must not be reported as a leftover.
        for (OverrideTable* t : tables_) {
            auto rel = relativePath(n, t->root);
            if (!rel) continue;
            for (auto& e : t->entries) {
                // isA() lets an entry that names a base type match a component derived from it. As
                // an entry is used up by its first match, it fills one component: of two alike on
                // a node, the one built first.
                if (e.used || !e.type || e.nodePath != *rel || !type->isA(*e.type)) continue;
                e.used = true;
                const std::string name = e.field ? e.field->name : "enabled";
                bool seen =
                    std::any_of(overrides.begin(), overrides.end(), [&](auto& o) { return o.first == name; });
                if (!seen) overrides.emplace_back(name, &e);
            }
        }
        auto replaced = [&overrides](const std::string& name) {
            return std::any_of(overrides.begin(), overrides.end(), [&](auto& o) { return o.first == name; });
        };
        if (auto it = j.find("enabled"); it != j.end() && !replaced("enabled")) {
            auto step = ctx.at("enabled");
            bool enabled = true;
            if (Codec<bool>::decode(*it, enabled, ctx)) c->setEnabled(enabled);
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            auto step = ctx.at(it.key());
            const FieldInfo* f = type->field(it.key());
            if (!f) {
                std::string known;
                for (auto& name : type->fieldNames()) known += (known.empty() ? "" : ", ") + name;
                ctx.fail(typeName + " has no field '" + it.key() + "'" +
                         (known.empty() ? "" : " (it has " + known + ")"));
                continue;
            }
            // A replaced value is not decoded at all, so only the value that stays can raise a
            // mistake. Unknown keys are reported above in either case.
            if (!replaced(f->name)) f->decode(c, it.value(), ctx);
        }
        // Decoded with the scope and path of the file that holds the "set", so that a mistake is
        // reported there and not in the template.
        for (auto& [name, e] : overrides) {
            DecodeContext octx(s_, e->scope, n, e->jsonPath);
            bool enabled = true;
            if (e->field)
                e->field->decode(c, *e->value, octx);
            else if (Codec<bool>::decode(*e->value, enabled, octx))
                c->setEnabled(enabled);
        }
    }

    void applyNodeOverrides(Node* n) {
        // Innermost first, so that the outermost use's value is the one that stays.
        for (auto t = tables_.rbegin(); t != tables_.rend(); ++t) {
            auto rel = relativePath(n, (*t)->root);
            if (!rel) continue;
            for (auto& e : (*t)->entries) {
                // Entries that name a type are left to buildComponent(). When an inner use says
                // false and an outer one true for the same node, both are applied in that order
                // and the node ends up active.
                if (e.used || e.type || e.nodePath != *rel) continue;
                e.used = true;
                DecodeContext octx(s_, e.scope, n, e.jsonPath);
                bool active = true;
                if (Codec<bool>::decode(*e.value, active, octx)) n->setActive(active);
            }
        }
    }

    // Splits at the first colon and then at the first dot after it: "Panel/Title:Label.text" gives
    // the path "Panel/Title", the type Label and the field text. An active flag leaves both type
    // and field null, and a component's switch leaves only the field null; the code that applies
    // the entries tells the kinds apart by that.
    bool parseOverride(const std::string& key, Override& o, DecodeContext& ctx) {
        size_t colon = key.find(':');
        std::string nodePath;
        if (colon != std::string::npos) {
            nodePath = key.substr(0, colon);
            std::string rest = key.substr(colon + 1);
            size_t dot = rest.find('.');
            if (dot == std::string::npos) return ctx.fail("expected PATH:Type.field or PATH.active"), false;
            std::string typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
            o.type = s_.types.find(typeName);
            if (!o.type) return ctx.fail("unknown component type '" + typeName + "'"), false;
            o.field = o.type->field(fieldName);
            // `enabled` is every component's switch, not a field of its type.
            if (!o.field && fieldName != "enabled")
                return ctx.fail(typeName + " has no field '" + fieldName + "'"), false;
        } else {
            // The last dot divides here, so a node name may hold dots itself: "v1.2.active" means
            // the active flag of "v1.2".
            size_t dot = key.rfind('.');
            if (dot == std::string::npos || key.substr(dot + 1) != "active")
                return ctx.fail("expected PATH:Type.field or PATH.active"), false;
            nodePath = key.substr(0, dot);
        }
        // Brings the path to the form relativePath() returns, since the two are compared as plain
        // strings: "." becomes "" and "./a/" becomes "a".
        if (nodePath == ".") nodePath.clear();
        if (nodePath.rfind("./", 0) == 0) nodePath.erase(0, 2);
        while (!nodePath.empty() && nodePath.back() == '/') nodePath.pop_back();
        o.nodePath = nodePath;
        return true;
    }

    // Works in a fixed order: parse the "set" entries, build the template's root while they are
    // looked up, report leftovers, then apply the use's own keys and "into". By then the table is
    // off tables_, so the "set" values of a use do not reach the components and children that the
    // same use adds.
    Node* buildUse(const Json& j, Node* parent, FileScope* scope, const std::string& path, bool topLevel,
                   std::vector<OverrideTable*> openings) {
        DecodeContext ctx(s_, scope, parent, path);
        checkKeys(j,
                  {"template", "name", "active", "rect", "transform", "components", "children", "set", "into",
                   "keepAcrossLoads"},
                  ctx, "a template use");
        const Json& nameJson = j["template"];
        // Kept in an optional so that the step can end before this function does. Mistakes in the
        // later keys must not carry "template" in their path.
        auto templateStep = std::optional<DecodeContext::Step>(std::in_place, ctx, "template");
        if (!nameJson.is_string() || !Resources::validName(nameJson.get_ref<const std::string&>())) {
            ctx.expected("a template name", nameJson);
            return nullptr;
        }
        const std::string& name = nameJson.get_ref<const std::string&>();
        // stack_ holds the templates whose copy is under way, so A using B using A stops here. The
        // name is taken off before the use's own children are built, so a scene may put a "card"
        // among the children it gives another "card".
        if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
            ctx.fail("template '" + name + "' uses itself");
            return nullptr;
        }
        // A chain of templates whose roots are themselves uses adds no parent nodes, so the depth
        // test in buildNode() would not stop it.
        if (stack_.size() >= static_cast<size_t>(kMaxNodeDepth)) {
            ctx.fail("templates nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
            return nullptr;
        }
        LoadError error;
        const Json* data = loader_.templateData(name, error);
        if (!data) {
            // A missing file is told from a broken one by the text of the message, so this string
            // and the one readJsonFile() gives must stay the same.
            ctx.fail(error.path.empty() && error.message == "cannot read the file"
                         ? "unknown template '" + name + "' (no file " + error.file + ")"
                         : "template '" + name + "' has a mistake: " + error.text());
            return nullptr;
        }
        templateStep.reset();

        // The build works with pointers to this table and its entries. All entries are therefore
        // added before it starts, and the table is taken off tables_ before this call returns.
        OverrideTable table;
        if (auto it = j.find("set"); it != j.end()) {
            auto step = ctx.at("set");
            if (!it->is_object()) ctx.expected("an object {\"path:Type.field\": value}", *it);
            for (auto e = it->begin(); it->is_object() && e != it->end(); ++e) {
                auto keyStep = ctx.at(e.key());
                Override o;
                if (!parseOverride(e.key(), o, ctx)) continue;
                o.value = &e.value();
                o.scope = scope;
                o.jsonPath = ctx.path();
                table.entries.push_back(std::move(o));
            }
        }

        // Each copy gets its own scope, so two copies of one template keep their top nodes apart.
        // The copy's root is a top node there and its path starts empty, because mistakes below it
        // are located within the template's file.
        FileScope* copyScope = s_.newScope(templateFile(name));
        stack_.push_back(name);
        openings.push_back(&table);
        Node* root = buildNode(*data, parent, copyScope, "", true, std::move(openings));
        stack_.pop_back();
        // If buildNode() fails before it makes the root, this table was never pushed. The last one
        // then belongs to an outer use and has to stay.
        if (!tables_.empty() && tables_.back() == &table) tables_.pop_back();
        if (!root) return nullptr;

        // An entry that nothing took is a mistake in the using file. The copy is searched once
        // more to word it: for "Title:Image.tint" with a Title that has no Image, the message ends
        // in "has no Image on 'Title'".
        for (auto& e : table.entries) {
            if (e.used) continue;
            Node* target = findRelative(root, e.nodePath);
            std::string where = e.nodePath.empty() ? "its root" : "'" + e.nodePath + "'";
            s_.fail(scope->file, e.jsonPath,
                    !target || !e.type ? "template '" + name + "' has no node '" + e.nodePath + "'"
                                       : "template '" + name + "' has no " + e.type->name() + " on " + where);
        }

        // The use's own keys apply on top of the template's root, as written in the using file.
        if (auto it = j.find("name"); it != j.end()) {
            auto step = ctx.at("name");
            Codec<std::string>::decode(*it, root->name, ctx);
        }
        applyProps(root, j, scope, path);
        addInto(root, name, j, scope, path);
        // Comes after the renaming, so that the using file lists the copy under the name it gave
        // it.
        if (topLevel) scope->top.emplace_back(root->name, root);
        return root;
    }

    // "into": {"PATH": {"components": [...], "first": [...], "children": [...]}}: what a use adds to
    // a node inside its copy, as written in the using file: components after the node's own,
    // children before its own ("first") or after them.
    void addInto(Node* root, const std::string& name, const Json& j, FileScope* scope,
                 const std::string& path) {
        // Runs when the use's own children are already in place, so a path may lead to one of
        // those too.
        auto it = j.find("into");
        if (it == j.end()) return;
        DecodeContext ctx(s_, scope, root, path);
        auto step = ctx.at("into");
        if (!it->is_object())
            return ctx.expected("an object {\"path\": {\"components\": [...], \"children\": [...]}}", *it);
        for (auto e = it->begin(); e != it->end(); ++e) {
            auto keyStep = ctx.at(e.key());
            std::string nodePath = e.key();
            if (nodePath == ".") nodePath.clear();
            Node* target = findRelative(root, nodePath);
            if (!target) {
                ctx.fail("template '" + name + "' has no node '" + e.key() + "'");
                continue;
            }
            if (!e.value().is_object()) {
                ctx.expected("{\"components\": [...], \"children\": [...]}", e.value());
                continue;
            }
            checkKeys(e.value(), {"components", "first", "children"}, ctx,
                      "what goes into a node of a template");
            applyProps(target, e.value(), scope, ctx.path());
            if (auto first = e.value().find("first"); first != e.value().end()) {
                auto firstStep = ctx.at("first");
                if (!first->is_array()) {
                    ctx.expected("a list of nodes", *first);
                    continue;
                }
                // Each node is built at the end and then moved to index i. With children [x, y]
                // and first [a, b], the list becomes [a, x, y] and then [a, b, x, y], which keeps
                // the written order.
                for (size_t i = 0; i < first->size(); ++i)
                    if (Node* n = buildNode((*first)[i], target, scope, ctx.path() + "/" + std::to_string(i),
                                            false, {}))
                        n->setSiblingIndex(static_cast<int>(i));
            }
        }
    }

    BuildSession& s_;
    SceneLoader& loader_;
    std::vector<OverrideTable*> tables_;  // of the template copies being built, outermost first
    std::vector<std::string> stack_;      // templates being copied, to catch one that uses itself
};

/// Ends a build: keeps it and runs its lifecycle, or takes every node of it out of the world again.
void finishBuild(World& world, Resources& res, Builder& b, bool keepIt,
                 const std::vector<std::pair<Node*, std::set<ResourceKey>>>& tops) {
    if (!keepIt) {
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            Node* n = it->first;
            // A copy built below a parent has to become a root before takeRoot() can hand it over.
            if (n->parent()) n->setParent(nullptr);
            auto owned = world.takeRoot(n);  // freed here, without steps: none of it ever woke
        }
        world.resumeLifecycle(nullptr);
        return;
    }
    for (Node* n : b.keep) world.keepAcrossLoads(n);
    // Claims are recorded before anything wakes. A component that goes from one held resource to
    // another while waking drops its top node's claim on the first, and a claim made afterwards
    // would bring it back.
    for (auto& [n, keys] : tops) res.claim(n, keys);
    // The caller has suspended the lifecycle once, so one resume must follow even without nodes.
    // With three tops the calls are resume, suspend, resume, suspend, resume: each node gets a
    // resume of its own and the calls stay paired.
    if (tops.empty()) world.resumeLifecycle(nullptr);
    for (size_t i = 0; i < tops.size(); ++i) {
        if (i > 0) world.suspendLifecycle();
        world.resumeLifecycle(tops[i].first);
    }
}

}  // namespace

SceneLoader::SceneLoader(World& world) : world_(world), types_(&registry()) {
    sink_ = [](const LoadError& e) { std::fprintf(stderr, "%s\n", e.text().c_str()); };
}

SceneLoader::~SceneLoader() = default;

// The resource service gets the same registry, so that components and the resources their fields
// name are looked up in one place.
void SceneLoader::setTypes(TypeRegistry& types) {
    types_ = &types;
    world_.service<Resources>().setTypes(types);
}

// The scene builder is set even when the build list cannot be read. The world's list is then left
// as it was and the result is false.
bool SceneLoader::install() {
    world_.service<Resources>().setTypes(*types_);
    world_.setSceneBuilder([this](World&, const std::string& name) { return buildScene(name); });
    std::vector<LoadError> errors;
    auto list = readBuildList(errors);
    if (list) world_.setBuildList(*list);
    errors_ = errors;
    report(errors);
    return list.has_value();
}

// Without a sink nothing is printed; the callers have already stored the same mistakes in errors_.
void SceneLoader::report(const std::vector<LoadError>& errors) {
    if (sink_)
        for (auto& e : errors) sink_(e);
}

// A failed read is cached like a good one, so a broken template hands the same mistake to each use
// without being read again. The result points into templates_, and buildUse() goes on reading it
// while nested templates are added, so the container must not move its entries.
const Json* SceneLoader::templateData(const std::string& name, LoadError& error) {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
        CachedTemplate t;
        std::string why, where;
        if (!readJsonFile(templateFile(name), t.data, why, &where))
            t.error = LoadError{templateFile(name), where, why};
        it = templates_.emplace(name, std::move(t)).first;
    }
    if (it->second.error) {
        error = *it->second.error;
        return nullptr;
    }
    return &it->second.data;
}

// Each bad entry is reported, but a single one is enough to return no list at all. A repeated name
// is reported where it comes again: in ["a", "b", "a"] that is "/2".
std::optional<std::vector<std::string>> SceneLoader::readBuildList(std::vector<LoadError>& errors) const {
    std::string file = sceneFile("build");
    Json doc;
    std::string why, where;
    if (!readJsonFile(file, doc, why, &where)) {
        errors.push_back({file, where, why});
        return std::nullopt;
    }
    if (!doc.is_array() || doc.empty()) {
        errors.push_back({file, "", "expected a list of scene names, the home scene first"});
        return std::nullopt;
    }
    std::vector<std::string> names;
    bool ok = true;
    for (size_t i = 0; i < doc.size(); ++i) {
        const Json& e = doc[i];
        std::string at = std::to_string(i);
        at.insert(at.begin(), '/');
        if (!e.is_string() || !Resources::validName(e.get_ref<const std::string&>())) {
            errors.push_back({file, at, "expected a scene name, got " + safeDump(e)});
            ok = false;
        } else if (std::find(names.begin(), names.end(), e.get<std::string>()) != names.end()) {
            errors.push_back({file, at, "scene '" + e.get<std::string>() + "' is listed twice"});
            ok = false;
        } else {
            names.push_back(e.get<std::string>());
        }
    }
    if (!ok) return std::nullopt;
    return names;
}

// A bad name or file returns before the lifecycle is suspended. From suspendLifecycle() on, the
// code runs through to finishBuild(), which resumes it. A checking build goes the same way, but
// its nodes are taken out at the end even when nothing is wrong.
static bool buildSceneInto(World& world, SceneLoader& loader, Resources& res, const std::string& name,
                           bool checking, std::vector<LoadError>& errors) {
    std::string file = sceneFile(name);
    if (!Resources::validName(name)) {
        errors.push_back({file, "", "'" + name + "' is not a scene name"});
        return false;
    }
    Json doc;
    std::string why, where;
    if (!readJsonFile(file, doc, why, &where)) {
        errors.push_back(
            {file, where,
             why == "cannot read the file" ? "no scene named '" + name + "' (cannot read the file)" : why});
        return false;
    }
    BuildSession s(world, loader.types(), res, checking);
    world.suspendLifecycle();
    Builder b(s, loader);
    FileScope* scope = s.newScope(file);
    DecodeContext ctx(s, scope, nullptr, "");
    std::vector<std::pair<Node*, std::set<ResourceKey>>> tops;
    if (!doc.is_object()) {
        ctx.expected("a scene {\"nodes\": [...]}", doc);
    } else {
        checkKeys(doc, {"nodes"}, ctx, "a scene");
        auto nodes = doc.find("nodes");
        auto step = ctx.at("nodes");
        if (nodes == doc.end() || !nodes->is_array()) ctx.fail("a scene needs \"nodes\": a list of nodes");
        // What earlier scenes kept: a kept node is built once, and this file's paths name the survivor.
        std::vector<Node*> survivors = world.roots();
        for (size_t i = 0; nodes != doc.end() && nodes->is_array() && i < nodes->size(); ++i) {
            const Json& node = (*nodes)[i];
            if (node.is_object() && node.value("keepAcrossLoads", Json(false)) == Json(true) &&
                node.contains("name") && node["name"].is_string()) {
                const std::string& name = node["name"].get_ref<const std::string&>();
                // survivors was copied before the loop, so it holds no node built from this file,
                // and two entries with one name do not match each other. A root that is being
                // destroyed does not count.
                auto kept = std::find_if(survivors.begin(), survivors.end(),
                                         [&](Node* r) { return r->name == name && !r->isDestroying(); });
                if (kept != survivors.end()) {
                    // The survivor is listed for this file's paths but stays out of tops, so a
                    // failed build does not remove it and no new claim is made for it.
                    scope->top.emplace_back(name, *kept);
                    continue;
                }
            }
            // One set for each top node, so that the resources its data names live as long as that
            // node. The pointer in the session is cleared before the set is moved away.
            std::set<ResourceKey> claims;
            s.claims = &claims;
            Node* n =
                b.buildNode((*nodes)[i], nullptr, scope, ctx.path() + "/" + std::to_string(i), true, {});
            s.claims = nullptr;
            if (n) tops.emplace_back(n, std::move(claims));
        }
    }
    bool ok = s.finish();
    // Contracts are checked only on a build that finished well. The errors are copied further
    // down, so that what this step finds is included.
    if (ok && checking) s.checkContracts();
    finishBuild(world, res, b, ok && !checking, tops);
    errors.insert(errors.end(), s.errors.begin(), s.errors.end());
    return ok;
}

static Node* copyTemplateInto(World& world, SceneLoader& loader, Resources& res, const std::string& name,
                              Node* parent, bool checking, std::vector<LoadError>& errors,
                              const TypeInfo* requiredRoot = nullptr) {
    std::string file = templateFile(name);
    LoadError error;
    // The name is tested first, so an invalid one never leads to a file being read.
    if (!Resources::validName(name) || !loader.templateData(name, error)) {
        errors.push_back(
            Resources::validName(name)
                ? (error.path.empty() && error.message == "cannot read the file"
                       ? LoadError{file, "", "no template named '" + name + "' (cannot read the file)"}
                       : error)
                : LoadError{file, "", "'" + name + "' is not a template name"});
        return nullptr;
    }
    BuildSession s(world, loader.types(), res, checking);
    world.suspendLifecycle();
    Builder b(s, loader);
    FileScope* scope = s.newScope(file);
    // A copy asked for by code is built as a use without further keys, so it takes the same path
    // through buildUse() as one written in a scene.
    Json use = {{"template", name}};
    std::set<ResourceKey> claims;
    s.claims = &claims;
    Node* root = b.buildNode(use, parent, scope, "", false, {});
    s.claims = nullptr;
    if (checking && !parent) s.templateRoot = root;
    std::vector<std::pair<Node*, std::set<ResourceKey>>> tops;
    if (root) tops.emplace_back(root, std::move(claims));
    // finish() stands first so that it runs even when there is no root.
    bool ok = s.finish() && root;
    if (ok && checking) {
        s.checkContracts();
        if (requiredRoot && !std::any_of(root->components().begin(), root->components().end(),
                                         [&](auto& c) { return requiredRoot->isInstance(c.get()); }))
            s.fail(file, "",
                   "the code copies this template and needs a " + requiredRoot->name() + " on its root");
    }
    finishBuild(world, res, b, ok && !checking, tops);
    errors.insert(errors.end(), s.errors.begin(), s.errors.end());
    // A check has taken its nodes out of the world by now, so it has no root to give back.
    return ok && !checking ? root : nullptr;
}

// Both keep their mistakes apart until the end: a component that wakes during the build may
// copy a template itself.
bool SceneLoader::buildScene(const std::string& name) {
    std::vector<LoadError> errors;
    Resources& res = world_.service<Resources>();
    res.setTypes(*types_);
    // The old scene's keys go before the build, but nothing is freed until after it. What both
    // scenes use stays cached and is not loaded twice, and what code asks for while the new nodes
    // wake counts for the new scene.
    res.beginScene();
    bool ok = buildSceneInto(world_, *this, res, name, false, errors);
    res.releaseUnused();
    errors_ = errors;
    report(errors);
    return ok;
}

// Nothing is released here. Resources loaded for a copy that failed stay cached without a claim
// from it until the next release.
Node* SceneLoader::instantiate(const std::string& templateName, Node* parent) {
    std::vector<LoadError> errors;
    Resources& res = world_.service<Resources>();
    res.setTypes(*types_);
    Node* root = copyTemplateInto(world_, *this, res, templateName, parent, false, errors);
    errors_ = errors;
    report(errors);
    return root;
}

// The mistakes go to the caller only; errors_ and the sink are left alone.
std::vector<LoadError> SceneLoader::checkScene(const std::string& name) {
    std::vector<LoadError> errors;
    Resources& res = world_.service<Resources>();
    res.setTypes(*types_);
    buildSceneInto(world_, *this, res, name, true, errors);
    return errors;
}

// The test for requiredRoot runs only when the template itself was built without mistakes, so its
// message does not appear beside those.
std::vector<LoadError> SceneLoader::checkTemplate(const std::string& name, const TypeInfo* requiredRoot) {
    std::vector<LoadError> errors;
    Resources& res = world_.service<Resources>();
    res.setTypes(*types_);
    copyTemplateInto(world_, *this, res, name, nullptr, true, errors, requiredRoot);
    return errors;
}

// The result of install() is not passed on; a bad build list shows only in the mistakes the loader
// records and reports.
SceneLoader& installSceneLoader(World& world, TypeRegistry& types) {
    SceneLoader& loader = world.service<SceneLoader>();
    loader.setTypes(types);
    loader.install();
    return loader;
}

SceneLoader& installSceneLoader(World& world) { return installSceneLoader(world, registry()); }

Node* instantiate(const std::string& templateName, Node* parent) {
    return World::current().service<SceneLoader>().instantiate(templateName, parent);
}

}  // namespace engine
