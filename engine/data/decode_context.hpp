// What a codec sees while it turns a JSON value into a field: where the value
// sits (file and JSON path, for messages), the node that holds the field (for
// "@." paths), and the build it is part of, which resolves paths once every
// node of the file exists, loads resources and compiles event bindings.
// Codecs report mistakes with fail(); they never throw and never stop the build.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/data/json.hpp"

namespace engine {

class Node;
class TypeRegistry;

/// A mistake in the data, with the file it is in and the JSON path inside it.
struct LoadError {
    std::string file;     // as it is opened, e.g. "assets/scenes/home.json"
    std::string path;     // a JSON pointer ("/nodes/0/components/1/movie"); empty for the file as a whole
    std::string message;  // e.g. no node at "@/Canvas/nope"
    /// "file: path: message".
    std::string text() const;
};

/// One argument of an event (a Signal's parameter), as bindings see it.
struct EventArgInfo {
    std::type_index type;
    std::string name;                  // "int", "bool"... for messages
    double (*toNumber)(const void*);   // set for arithmetic arguments
    Object* (*toObject)(const void*);  // set for pointers and Refs to engine objects
};
using EventSignature = std::vector<EventArgInfo>;

/// A compiled operation call: the target object and the event's own arguments (one pointer each).
using BoundCall = std::function<void(Object* target, const void* const* eventArgs)>;

/// One scene-data binding on an event: its target, resolved after the build, and the call.
struct EventBinding {
    Ref<Object> target;
    BoundCall call;
    /// Runs the call when the target still exists.
    void invoke(const void* const* eventArgs) const {
        if (Object* t = target.get()) call(t, eventArgs);
    }
};

/// What a reference field wants: a node, or a component that `accepts` takes.
struct RefSpec {
    bool component = false;
    std::type_index type = typeid(void);
    bool (*accepts)(const Object*) = nullptr;
};

namespace detail {
class BuildSession;
struct FileScope;
}  // namespace detail

class DecodeContext {
public:
    DecodeContext(detail::BuildSession& session, detail::FileScope* scope, Node* holder, std::string path);

    /// Reports a mistake at the value being decoded.
    void fail(const std::string& message);
    /// Reports that the value is not what was expected: "expected WHAT, got VALUE".
    void expected(const std::string& what, const Json& got);

    /// Steps into a member or an element while alive, so that mistakes below carry its path.
    class Step {
    public:
        Step(DecodeContext& ctx, std::string_view token);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        DecodeContext& ctx_;
        size_t previous_;
    };
    [[nodiscard]] Step at(std::string_view key) { return Step(*this, pointerToken(key)); }
    [[nodiscard]] Step at(size_t index) { return Step(*this, std::to_string(index)); }

    const std::string& path() const { return path_; }
    const std::string& file() const;
    /// The node that holds the field being decoded (the base of "@." paths).
    Node* holder() const { return holder_; }
    TypeRegistry& types() const;
    /// True while the validator runs: resources are only checked, nothing will run.
    bool checking() const;

    /// Takes a path ("@/Canvas/home", "@./child:Image", null) and calls `assign` with what it names
    /// once the whole file is built; a path that names nothing is reported then.
    bool reference(const Json& value, const RefSpec& refSpec, std::function<void(Object*)> assign);
    /// Looks a resource name up (loading it when needed); `out` is null for null or "" and while checking.
    bool resource(std::type_index type, const Json& value, Object*& out);
    /// Compiles one binding of an event field: {"target", "op", "args"} or {"target", "op": "set", "field",
    /// "args"}.
    std::shared_ptr<EventBinding> binding(const Json& entry, const EventSignature& signature);
    /// Runs `fn` after every path of the build is resolved (property setters use this).
    void afterResolve(std::function<void()> fn);
    /// Keeps `value` alive until the build ends: paths inside it resolve into it later.
    void keepAlive(std::shared_ptr<const void> value);

private:
    friend class Step;
    detail::BuildSession* session_;
    detail::FileScope* scope_;
    Node* holder_;
    std::string path_;
};

/// The resource name of a loaded resource object, or null when it is not one.
const std::string* resourceName(const Object* obj);
/// The registered name of an object's type (or of a C++ type), or empty when it has none.
const std::string& registeredTypeName(std::type_index type);

}  // namespace engine
