/*
 * Answers short text questions about the running story with JSON text. The page calls story_probe,
 * which hands its string to answer; that splits off the first word as the verb and leaves the rest
 * to the verb's branch. installWebProbe must have run first, or each question gets an error.
 * Questions about scenes and preferences return before the layout pass that the others go through.
 */
#include "app/web/probe.hpp"

#include <emscripten.h>

#include <sstream>

#include "app/node_path.hpp"
#include "engine/data/json.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/ui_layout.hpp"

namespace story {
namespace {

// Not owned: the app must outlive the last question.
StoryApp* probed = nullptr;

std::string quoted(const std::string& text) { return engine::Json(text).dump(); }

// Gives bare members without braces, so that callers can join them to others.
std::string screenPoint(engine::Vec2 p) {
    std::ostringstream out;
    out << "\"x\": " << p.x << ", \"y\": " << p.y;
    return out.str();
}

std::string answer(const std::string& question) {
    if (!probed) return R"({"error": "no story yet"})";
    engine::World& world = probed->world();
    std::istringstream in(question);
    std::string verb;
    in >> verb;
    std::string rest;
    // Keeps inner spaces, so a path may hold them.
    std::getline(in >> std::ws, rest);
    if (verb == "scene") return "{\"scene\": " + quoted(world.sceneName()) + "}";
    if (verb == "pref") {
        auto& prefs = engine::PrefsStore::current();
        std::string saved = prefs.saved() ? "true" : "false";
        if (!prefs.hasKey(rest)) return "{\"value\": null, \"saved\": " + saved + "}";
        return "{\"value\": " + std::to_string(prefs.getInt(rest)) + ", \"saved\": " + saved + "}";
    }
    world.service<engine::UiLayout>().layoutAll();
    if (verb == "point") {
        std::istringstream numbers(rest);
        engine::Vec2 p;
        if (!(numbers >> p.x >> p.y)) return R"({"error": "point takes X Y"})";
        auto canvases = engine::Canvas::rootCanvasesInDrawOrder(world);
        // Without a root canvas the point comes back unconverted.
        if (!canvases.empty()) p = canvases.front()->canvasToScreen(p);
        return "{" + screenPoint(p) + "}";
    }
    if (verb == "node") {
        engine::Node* n = resolveNodePath(world, rest);
        if (!n) return R"({"found": false})";
        engine::Vec2 centre = n->localToWorld().apply(n->localRect().center());
        if (auto* canvas = engine::Canvas::rootCanvasOf(n)) centre = canvas->canvasToScreen(centre);
        return std::string("{\"found\": true, \"active\": ") + (n->activeInHierarchy() ? "true" : "false") +
               ", " + screenPoint(centre) + "}";
    }
    if (verb == "field") {
        // The last space divides: "a b Image.color" gives path "a b" and "Image.color".
        size_t space = rest.rfind(' ');
        if (space == std::string::npos) return R"({"error": "field takes PATH Type.field"})";
        engine::Node* n = resolveNodePath(world, rest.substr(0, space));
        std::string typeAndField = rest.substr(space + 1);
        size_t dot = typeAndField.find('.');
        const engine::TypeInfo* type = probed->types().find(typeAndField.substr(0, dot));
        // Without a dot, dot + 1 below would wrap to 0 and take the whole text as the field.
        if (!n || !type || dot == std::string::npos) return R"({"found": false})";
        for (auto& c : n->components()) {
            if (!type->isInstance(c.get())) continue;
            auto value = probed->types().read(c.get(), typeAndField.substr(dot + 1));
            // The first component of the type that yields a value wins; others are passed over.
            if (value) return "{\"value\": " + value->dump() + "}";
        }
        return R"({"found": false})";
    }
    return "{\"error\": " + quoted("no question " + verb) + "}";
}

}  // namespace

void installWebProbe(StoryApp& app) { probed = &app; }

}  // namespace story

// The page's way in; the answer stays valid until the next question.
extern "C" EMSCRIPTEN_KEEPALIVE const char* story_probe(const char* question) {
    // Static, so the returned pointer outlives the call.
    static std::string last;
    // Null counts as an empty question.
    last = story::answer(question ? question : "");
    return last.c_str();
}
