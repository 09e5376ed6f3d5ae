/*
 * Reads references, resource names and event bindings from scene JSON in two stages, because a
 * path may name a node that is not built yet. During decoding, syntax and type mistakes are
 * reported at once and the lookup is queued in the BuildSession; finish() runs the lookups when
 * all nodes exist, then the queued setters. Resources do not wait and are handled on the spot.
 * Errors collect in the session with the file and the JSON path, which nested Step objects extend
 * and shorten as decoding goes down and up.
 */
#include "engine/data/decode_context.hpp"

#include <cstdlib>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/data/build_session.hpp"
#include "engine/data/registry.hpp"

namespace engine {

// Gives "file: path: message", or "file: message" when the problem concerns the file as a whole.
std::string LoadError::text() const {
    std::string s = file;
    if (!path.empty()) s += ": " + path;
    return s + ": " + message;
}

DecodeContext::DecodeContext(detail::BuildSession& session, detail::FileScope* scope, Node* holder,
                             std::string path)
    : session_(&session), scope_(scope), holder_(holder), path_(std::move(path)) {}

void DecodeContext::fail(const std::string& message) { session_->fail(file(), path_, message); }

void DecodeContext::expected(const std::string& what, const Json& got) {
    fail("expected " + what + ", got " + safeDump(got));
}

// Remembers the path length before adding "/token"; the destructor cuts back to it. Steps on one
// context must therefore end in the reverse order they began, which local variables do by
// themselves.
DecodeContext::Step::Step(DecodeContext& ctx, std::string_view token)
    : ctx_(ctx), previous_(ctx.path_.size()) {
    ctx_.path_ += '/';
    ctx_.path_ += token;
}

DecodeContext::Step::~Step() { ctx_.path_.resize(previous_); }

const std::string& DecodeContext::file() const { return scope_->file; }
TypeRegistry& DecodeContext::types() const { return session_->types; }
bool DecodeContext::checking() const { return session_->checking; }

// The function runs in finish(), after all lookups, and only if the build has no errors and is not
// a check.
void DecodeContext::afterResolve(std::function<void()> fn) { session_->applies.push_back(std::move(fn)); }

void DecodeContext::keepAlive(std::shared_ptr<const void> value) {
    session_->kept.push_back(std::move(value));
}

// Returns true when the value is acceptable so far, not when the target exists. `assign` is called
// at once for null and otherwise from finish(), so whatever it writes to has to live until then.
bool DecodeContext::reference(const Json& value, const RefSpec& refSpec,
                              std::function<void(Object*)> assign) {
    if (value.is_null()) {
        assign(nullptr);
        return true;
    }
    // rfind with position 0 looks only at the start, so this asks whether the string begins with
    // '@'.
    if (!value.is_string() || value.get_ref<const std::string&>().rfind('@', 0) != 0) {
        expected(refSpec.component ? "a component path (\"@/Canvas/home:Type\")"
                                   : "a node path (\"@/Canvas/home\")",
                 value);
        return false;
    }
    detail::ScenePath path;
    std::string error;
    if (!detail::parseScenePath(value.get<std::string>(), path, error)) {
        fail(error);
        return false;
    }
    // Stays null when the path has no ":Type"; the component is then picked by what the field
    // accepts alone.
    const TypeInfo* named = nullptr;
    if (!path.typeName.empty()) {
        if (!refSpec.component) {
            fail("expected a node path, got the component path \"" + path.text + "\"");
            return false;
        }
        named = types().find(path.typeName);
        if (!named) {
            fail("unknown component type '" + path.typeName + "' in \"" + path.text + "\"");
            return false;
        }
        // A type that can be neither the wanted one nor a base of it can never fit.
        if (const TypeInfo* wanted = types().find(refSpec.type);
            wanted && !named->isA(*wanted) && !wanted->isA(*named)) {
            // For a field wanting a Chapter, ":chapter1" passes because it derives from it; for a
            // field wanting a chapter1, ":Chapter" passes too, since the component found may be a
            // chapter1. An unregistered field type skips this test and leaves the decision to
            // `accepts`.
            fail(path.typeName + " is not a " + wanted->name());
            return false;
        }
    }
    detail::BuildSession* session = session_;
    detail::FileScope* scope = scope_;
    Node* holder = holder_;
    // The path is copied because path_ keeps changing as decoding moves on, and the lookup must
    // report where the reference stood.
    std::string at = path_;
    session_->resolves.push_back([session, scope, holder, at, path, named, refSpec, assign] {
        Node* n = detail::resolveNode(path, scope, holder);
        // Such a path is passed over without an error and without calling `assign`.
        if (!n && session->templateRoot && detail::climbsAbove(path, holder, session->templateRoot)) return;
        if (!n) {
            session->fail(scope->file, at, "no node at \"" + path.text + "\"");
            return;
        }
        if (!refSpec.component) {
            assign(n);
            return;
        }
        // The first fitting component in the node's order wins, so a second one of the same type
        // cannot be reached by this path. Components being destroyed do not count.
        for (auto& c : n->components()) {
            if (c->isDestroying() || (named && !named->isInstance(c.get())) || !refSpec.accepts(c.get()))
                continue;
            assign(c.get());
            return;
        }
        const TypeInfo* wanted = session->types.find(refSpec.type);
        // Uses the most specific name at hand. A path ":Chapter" for a field wanting a chapter1
        // reads "no Chapter that is a chapter1 on ...", which shows that a plain Chapter would not
        // be enough.
        std::string what = named ? named->name() : wanted ? wanted->name() : "matching component";
        if (named && wanted && named != wanted && !named->isA(*wanted))
            what += " that is a " + wanted->name();
        session->fail(scope->file, at, "no " + what + " on \"" + path.text + "\"");
    });
    return true;
}

// Null and "" both mean no resource and succeed with `out` null. In a check, `out` may also be
// null after success, so callers must go by the return value.
bool DecodeContext::resource(std::type_index type, const Json& value, Object*& out) {
    out = nullptr;
    if (value.is_null()) return true;
    if (!value.is_string()) {
        expected("a resource name", value);
        return false;
    }
    const std::string& name = value.get_ref<const std::string&>();
    if (name.empty()) return true;
    const ResourceType* rt = types().resourceType(type);
    if (!rt) {
        std::string typeName = registeredTypeName(type);
        fail("no loader is registered for resources of type " + (typeName.empty() ? type.name() : typeName));
        return false;
    }
    if (!Resources::validName(name)) {
        fail("\"" + name + "\" is not a resource name (a path below the assets folder, without extension)");
        return false;
    }
    std::string error;
    if (checking()) {
        if (!session_->resources.check(type, name, error)) {
            fail(error);
            return false;
        }
        // What has no existence check was loaded by the check, and contracts may read it.
        if (!rt->exists) out = session_->resources.acquire(type, name, error);
    } else {
        out = session_->resources.acquire(type, name, error);
        if (!out) {
            fail(error);
            return false;
        }
    }
    // Reached only after the resource was found or loaded, so failed names are not claimed. The
    // claims form a set, so naming a resource twice counts once.
    if (session_->claims) session_->claims->insert({type, name});
    return true;
}

// Binds the call and its arguments now and leaves the target to finish(). A null result means that
// a mistake has been reported.
std::shared_ptr<EventBinding> DecodeContext::binding(const Json& entry, const EventSignature& signature) {
    if (!entry.is_object()) {
        expected("a binding {\"target\", \"op\", \"args\"}", entry);
        return nullptr;
    }
    // Mistakes that do not prevent further reading clear this flag instead of returning, so the
    // arguments are still examined and reported in the same run.
    bool ok = true;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != "target" && it.key() != "op" && it.key() != "args" && it.key() != "field") {
            auto step = at(it.key());
            fail("unknown key '" + it.key() + "' in a binding (target, op, args, field)");
            ok = false;
        }
    auto target = entry.find("target");
    auto op = entry.find("op");
    if (target == entry.end() || !target->is_string()) {
        fail("a binding needs \"target\": a path");
        return nullptr;
    }
    if (op == entry.end() || !op->is_string()) {
        fail("a binding needs \"op\": an operation name");
        return nullptr;
    }
    detail::ScenePath path;
    std::string error;
    if (!detail::parseScenePath(target->get<std::string>(), path, error)) {
        auto step = at("target");
        fail(error);
        return nullptr;
    }
    // Without ":Type" the binding acts on the node itself, so its operation is looked up among
    // those registered for Node.
    const TypeInfo* type = path.typeName.empty() ? types().find<Node>() : types().find(path.typeName);
    if (!type) {
        auto step = at("target");
        fail(path.typeName.empty()
                 ? "nodes have no operations registered"
                 : "unknown component type '" + path.typeName + "' in \"" + path.text + "\"");
        return nullptr;
    }
    const std::string& opName = op->get_ref<const std::string&>();
    // Indexing a const Json needs the key to exist, hence the contains() test. Missing args become
    // a JSON null, and the const reference keeps that temporary alive to the end of the function.
    const Json& args = entry.contains("args") ? entry["args"] : Json();
    std::optional<BoundCall> call;
    // "set" is built in and taken before the type's own operations are searched. It writes one
    // bindable field, with the single entry of args as the value.
    if (opName == "set") {
        auto field = entry.find("field");
        if (type->type() == std::type_index(typeid(Node))) {
            auto step = at("op");
            fail("\"set\" sets a component field; the target is a node");
            return nullptr;
        }
        if (field == entry.end() || !field->is_string()) {
            fail("\"set\" needs \"field\": the name of a bindable field");
            return nullptr;
        }
        const FieldInfo* f = type->field(field->get_ref<const std::string&>());
        {
            // The block ends this step before the one for args begins; otherwise later messages
            // would point at "/field/args/0".
            auto step = at("field");
            if (!f) {
                fail(type->name() + " has no field '" + field->get<std::string>() + "'");
                return nullptr;
            }
            if (!f->bindable || !f->bindSet) {
                fail("field '" + f->name + "' of " + type->name() + " is not bindable");
                return nullptr;
            }
        }
        auto argsStep = at("args");
        if (!args.is_array() || args.size() != 1) {
            fail("\"set\" takes 1 argument, the value");
            return nullptr;
        }
        // Both steps stay open during bindSet, so mistakes in the value are reported under
        // "/args/0".
        auto valueStep = at(size_t{0});
        call = f->bindSet(args[0], *this, signature);
    } else {
        if (entry.contains("field")) {
            auto step = at("field");
            fail("\"field\" belongs to \"op\": \"set\"");
            ok = false;
        }
        const OpInfo* o = type->op(opName);
        if (!o) {
            auto step = at("op");
            // The known names go into the message, so a misspelt operation can be corrected from
            // the report alone.
            std::string known;
            for (auto& n : type->opNames()) known += (known.empty() ? "" : ", ") + n;
            fail(type->name() + " has no operation '" + opName + "'" +
                 (known.empty() ? "" : " (it has " + known + ")"));
            return nullptr;
        }
        auto step = at("args");
        call = o->bind(args, *this, signature);
    }
    if (!call || !ok) return nullptr;
    auto b = std::make_shared<EventBinding>();
    // The lookup queued below holds only a raw pointer to the binding. The session keeps it alive
    // in case the caller drops the result before finish() runs.
    keepAlive(b);
    b->call = std::move(*call);
    RefSpec refSpec;
    refSpec.component = !path.typeName.empty();
    refSpec.type = type->type();
    // The type was settled above and the path's own ":Type" filters the components, so nothing is
    // left to refuse here.
    refSpec.accepts = [](const Object*) { return true; };
    // reference() copies the current path into its queued lookup, so this step also makes a later
    // "no node" error point at "/target".
    auto step = at("target");
    EventBinding* raw = b.get();
    if (!reference(*target, refSpec, [raw](Object* o) { raw->target = Ref<Object>(o); })) return nullptr;
    return b;
}

namespace detail {

// Zero can stand for failure because the callers ask for at least two numbers. Entries before a
// bad one are already written: [1, "a"] sets out[0] and then fails, so `out` should be a scratch
// array.
size_t decodeNumbers(const Json& j, float* out, size_t min, size_t max, const std::string& label,
                     DecodeContext& ctx) {
    if (!j.is_array() || j.size() < min || j.size() > max) {
        ctx.expected(label, j);
        return 0;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.expected(label, j);
            return 0;
        }
        out[i] = static_cast<float>(j[i].get<double>());
    }
    return j.size();
}

Json encodeObjectRef(const Object* obj, std::type_index staticType) {
    if (!obj) return nullptr;
    if (auto* n = dynamic_cast<const Node*>(obj)) return "@/" + n->path();
    if (auto* c = dynamic_cast<const Component*>(obj)) {
        // The component's actual type is named first, so a derived component is written as what it
        // is. If that type is not registered, the field's type is used, and failing that the path
        // has no ":Type".
        const std::string* name = &registeredTypeName(typeid(*c));
        if (name->empty()) name = &registeredTypeName(staticType);
        return "@/" + c->node()->path() + (name->empty() ? "" : ":" + *name);
    }
    if (const std::string* name = resourceName(obj)) return *name;
    return nullptr;
}

// Skips nodes being destroyed, so a dying node does not hide a later entry of the same name.
Node* FileScope::find(std::string_view name) const {
    for (auto& [n, node] : top)
        if (n == name && !node->isDestroying()) return node;
    return nullptr;
}

// Checks syntax only. "@../a:Type" gives a relative path with the segments ".." and "a" and the
// type name "Type". After a failure `out` may be partly filled.
bool parseScenePath(const std::string& text, ScenePath& out, std::string& error) {
    out = {};
    out.text = text;
    if (text.empty() || text[0] != '@') {
        error = "\"" + text + "\" is not a path (paths start with @/, @. or @..)";
        return false;
    }
    std::string rest = text.substr(1);
    // The first ':' ends the node part, so a node whose name contains one cannot be written in a
    // path.
    if (size_t colon = rest.find(':'); colon != std::string::npos) {
        out.typeName = rest.substr(colon + 1);
        rest.resize(colon);
        if (out.typeName.empty()) {
            error = "no component type after ':' in \"" + text + "\"";
            return false;
        }
    }
    // Taking off the slash leaves "Canvas/home" for the split below. Anything else must start with
    // a whole "." or ".." part, so "@home", "@" and "@:Type" are refused.
    if (!rest.empty() && rest[0] == '/') {
        out.absolute = true;
        rest.erase(0, 1);
    } else if (!(rest == "." || rest == ".." || rest.rfind("./", 0) == 0 || rest.rfind("../", 0) == 0)) {
        error = "\"" + text + "\" is not a path (paths start with @/, @. or @..)";
        return false;
    }
    size_t start = 0;
    // The <= lets an empty last part be seen, so "@/a/" and "@/" are refused. A successful parse
    // therefore yields at least one segment, which resolveNode relies on when it reads
    // segments[0].
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        std::string seg = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg.empty() || (out.absolute && (seg == "." || seg == ".."))) {
            error = "\"" + text + "\" has an empty or misplaced part";
            return false;
        }
        out.segments.push_back(std::move(seg));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

Node* resolveNode(const ScenePath& path, const FileScope* scope, Node* holder) {
    Node* n = nullptr;
    size_t i = 0;
    if (path.absolute) {
        // The first segment names a top-level node of the file and is used up here, so the walk
        // goes on from the second. A relative path starts at the holder with all its segments.
        n = scope ? scope->find(path.segments[0]) : nullptr;
        i = 1;
    } else {
        n = holder;
    }
    // Stops as soon as a step finds nothing, so a path that breaks off midway gives null. An end
    // node being destroyed counts as missing as well.
    for (; n && i < path.segments.size(); ++i) {
        const std::string& seg = path.segments[i];
        if (seg == ".") continue;
        n = seg == ".." ? n->parent() : n->find(seg);
    }
    return n && !n->isDestroying() ? n : nullptr;
}

// With a holder one level below root, "@../../x" moves up to root, meets another ".." there and
// gives true. "@../x" reaches root and then names a child, so it gives false.
bool climbsAbove(const ScenePath& path, Node* holder, const Node* root) {
    if (path.absolute) return false;
    for (const std::string& seg : path.segments) {
        if (seg == ".") continue;
        if (seg != ".." || !holder) return false;
        if (holder == root) return true;
        holder = holder->parent();
    }
    return false;
}

bool BuildSession::finish() {
    // Lookups come first because setters may read the references they fill in. The size is read
    // again each round, so entries added during the loop are run too.
    for (size_t i = 0; i < resolves.size(); ++i) resolves[i]();
    resolves.clear();
    // One error from any stage of the build, including decoding, holds back all setters. In a
    // check they never run, and the result only says whether errors were found.
    if (!errors.empty() || checking) return errors.empty();
    for (size_t i = 0; i < applies.size(); ++i) applies[i]();
    applies.clear();
    return errors.empty();
}

// Call this after finish(), since contracts read references that are filled in there.
void BuildSession::checkContracts() {
    for (const Built& b : built) {
        const Component* c = b.component.get();
        if (!c) continue;
        // Walks from the component's own type up through its bases, so a chapter1 is held to its
        // own contract and then to Chapter's. A type without a contract is passed over, not taken
        // as the end of the chain.
        for (const TypeInfo* t = types.typeOf(c); t; t = t->base()) {
            if (!t->contract()) continue;
            ContractReport report(errors, b.file, b.path);
            t->contract()(*c, report);
        }
    }
}

}  // namespace detail

bool Codec<Color>::decode(const Json& j, Color& out, DecodeContext& ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Seven characters are '#' and three pairs of digits; nine add a pair for alpha. Short
        // forms such as "#fff" are refused.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 255, so a colour without an alpha pair is opaque.
            unsigned v[4] = {0, 0, 0, 255};
            bool hex = true;
            // Every digit is tested first because strtoul would quietly accept signs and spaces
            // and stop at a bad character.
            for (size_t i = 1; i < s.size() && hex; ++i)
                hex = (s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f') ||
                      (s[i] >= 'A' && s[i] <= 'F');
            if (hex) {
                // The pairs start at characters 1, 3, 5 and 7. "#ff8000" gives 255, 128, 0 and the
                // default 255, which becomes about (1, 0.502, 0, 1).
                for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
                    v[k] = static_cast<unsigned>(std::strtoul(s.substr(1 + k * 2, 2).c_str(), nullptr, 16));
                out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
                return true;
            }
        }
        ctx.expected(label(), j);
        return false;
    }
    // Three numbers leave alpha at 1. List values are channels as they stand: they are neither
    // divided by 255 nor clamped.
    float v[4] = {1, 1, 1, 1};
    if (!detail::decodeNumbers(j, v, 3, 4, label(), ctx)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace engine
