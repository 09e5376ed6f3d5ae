// Component and resource types the data-layer tests load from the fixtures in
// tests/fixtures/data: a Probe with a field of every kind, a Marker with
// bindable operations, and two resource types read from small text files.
#pragma once

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/data/data.hpp"

namespace datatest {

using namespace engine;

// STORY_SOURCE_DIR is a macro the build has to define. The argument is appended as it is, so
// "good" gives a path ending in /tests/fixtures/data/good.
inline std::string fixtures(const std::string& sub) {
    return std::string(STORY_SOURCE_DIR) + "/tests/fixtures/data/" + sub;
}

enum class Mood { Calm, Brave };

/// A resource loaded from notes/NAME.txt.
class Note : public Object {
public:
    std::string text;
    // Raised by the load function registered below and shared by every test in the process, so a
    // test that counts loads sets it to 0 first.
    static inline int loads = 0;
};

/// A resource the validator only looks for (as textures are, which need a GL context to load).
class Picture : public Object {
public:
    static inline int loads = 0;
};

// Each operation leaves its trace in a field, so a test can see which bindings ran and with what
// arguments. The node and note are plain pointers, which are not cleared when their object is
// freed.
class Marker : public Component {
public:
    float value = 0;
    // Starts at -1 so that selecting page 0 can be told from never being selected.
    int selected = -1;
    std::vector<std::string> log;
    Node* shown = nullptr;
    Note* taken = nullptr;

    void select(int page) { selected = page; }
    void write(const std::string& line) { log.push_back(line); }
    void show(Node* n) { shown = n; }
    void take(Note* n) { taken = n; }
};

// Adds nothing to Marker; it lets tests check that a path asking for a Marker accepts a derived
// type.
class FancyMarker : public Marker {};

// Scene data reaches a member only under the name registerTestTypes gives it, so a new field has
// to be registered there too.
class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Vec2 offset;
    Vec3 spot;
    Color tint;
    Mood mood = Mood::Calm;
    std::vector<float> weights;
    std::vector<Ref<Node>> stops;
    // A set drops repeats and sorts: [2, 2, 1] reads back as [1, 2].
    std::set<int> chapters;
    Ref<Node> target;
    Ref<Marker> marker;
    Ref<Note> note;
    Ref<Picture> picture;
    Signal<int> onPage;
    Signal<bool> onToggle;
    Signal<> onTap;

    int level() const { return level_; }
    // Notes whether target was already filled in when the setter ran, which shows whether paths
    // are resolved before setters are called.
    void setLevel(int v) {
        level_ = v;
        levelSawTarget = static_cast<bool>(target);
    }

    // What the lifecycle saw, for the tests.
    int awakeCount = 0, enableCount = 0, startCount = 0;
    // Counts across all probes and is not reset here, unlike awakeCount, which belongs to one
    // probe.
    static inline int awakeTotal = 0;
    bool awakeSawReferences = false;
    bool levelSawTarget = false;

protected:
    // True only if both references were set by the time of waking; a probe whose data leaves one
    // out reads false.
    void awake() override {
        ++awakeCount;
        ++awakeTotal;
        awakeSawReferences = static_cast<bool>(target) && static_cast<bool>(marker);
    }
    void onEnable() override { ++enableCount; }
    void start() override { ++startCount; }

private:
    int level_ = 0;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readText(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void registerTestTypes(TypeRegistry& r) {
    r.enumeration<Mood>("Mood", {{"Calm", Mood::Calm}, {"Brave", Mood::Brave}});
    r.add<Marker>("Marker")
        .field("value", &Marker::value, Bindable)
        .op("select", &Marker::select)
        .op("write", &Marker::write)
        .op("show", &Marker::show)
        .op("take", &Marker::take)
        .op("bump", [](Marker& m, float by) { m.value += by; });
    r.add<FancyMarker>("FancyMarker").base<Marker>();
    r.add<Probe>("Probe")
        .field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("title", &Probe::title, Bindable)
        .field("offset", &Probe::offset)
        .field("spot", &Probe::spot)
        .field("tint", &Probe::tint)
        .field("mood", &Probe::mood)
        .field("weights", &Probe::weights)
        .field("stops", &Probe::stops)
        .field("chapters", &Probe::chapters)
        .field("target", &Probe::target)
        .field("marker", &Probe::marker)
        .field("note", &Probe::note)
        .field("picture", &Probe::picture)
        .field("onPage", &Probe::onPage)
        .field("onToggle", &Probe::onToggle)
        .field("onTap", &Probe::onTap)
        .property("level", &Probe::level, &Probe::setLevel, Bindable);
    // No folder is set, so the name carries it: "notes/a" is notes/a.txt. The count rises only
    // when this function runs, so a cached note does not change it.
    r.resource<Note>("Note").extensions({".txt"}).load([](const ResourceFile& f, std::string&) {
        auto n = std::make_unique<Note>();
        n->text = readText(f.path);
        ++Note::loads;
        return n;
    });
    // Folder and extension complete the name: "cat" stands for pictures/cat.pic.
    r.resource<Picture>("Picture")
        .folder("pictures/")
        .extensions({".pic"})
        .existsCheck()
        .load([](const ResourceFile&, std::string&) {
            ++Picture::loads;
            return std::make_unique<Picture>();
        });
}

}  // namespace datatest
