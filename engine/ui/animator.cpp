/*
 * Parses animator controllers from JSON and plays them by writing sampled key values into a node
 * tree. Parser checks the data and fills in states, clips and tracks, collecting errors with a
 * path to each rather than stopping at the first. Animator keeps a state index and a time within
 * that state; update() samples the state's clip at that time, then either enters the next state or
 * advances the time. AnimationClip::sample() finds each track's node by path, and sampleTrack()
 * sets the property on it. The index refers to the states of playing_, so a change of playing_
 * comes with a new index.
 */
#include "engine/ui/animator.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/render/graphic.hpp"
#include "engine/render/image.hpp"

namespace engine {

namespace {

struct PropertyName {
    const char* name;
    AnimatedProperty property;
};
// The exact, case-sensitive names a track's "property" field may hold. A new float property needs
// a row here and a case in the second switch of sampleTrack(); without the case it parses but
// changes nothing.
constexpr PropertyName kProperties[] = {
    {"anchoredPosition.x", AnimatedProperty::AnchoredPositionX},
    {"anchoredPosition.y", AnimatedProperty::AnchoredPositionY},
    {"localScale", AnimatedProperty::LocalScale},
    {"localScale.x", AnimatedProperty::LocalScaleX},
    {"localScale.y", AnimatedProperty::LocalScaleY},
    {"rotation.z", AnimatedProperty::RotationZ},
    {"color", AnimatedProperty::Color},
    {"color.a", AnimatedProperty::ColorAlpha},
    {"sprite", AnimatedProperty::Sprite},
};

// Follows the names in path down from root, one per "/" part. An empty path gives root itself,
// empty parts are skipped ("a//b" acts as "a/b"), and a name that is not found ends the walk with
// null.
Node* resolvePath(Node& root, const std::string& path) {
    Node* n = &root;
    size_t start = 0;
    while (n && start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) n = n->find(std::string_view(path).substr(start, slash - start));
        start = slash + 1;
    }
    return n;
}

// The index of the last key at or before t (0 when t is before the first).
template <class Key>
size_t keyBefore(const std::vector<Key>& keys, float t) {
    // Finds the first key later than t and steps back one. With keys at 0, 1, 1 and 3 and t = 1
    // that is index 2, so of two keys at the same time the later one wins, which lets a track
    // jump.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// The keys must be non-empty and in ascending time order; callers check the first and the parser
// enforces the second for loaded data.
template <class Key, class Lerp>
auto interpolate(const std::vector<Key>& keys, float t, Lerp lerpFn) {
    size_t i = keyBefore(keys, t);
    // Holds the first value before the first key and the last value after the last key. Otherwise
    // it blends: keys (0, 10) and (2, 30) at t = 0.5 give the fraction 0.25 and so the value 15.
    if (i + 1 >= keys.size() || t <= keys[i].time) return keys[i].value;
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    float span = b.time - a.time;
    return span > 0 ? lerpFn(a.value, b.value, (t - a.time) / span) : b.value;
}

float floatAt(const std::vector<FloatKey>& keys, float t) {
    return interpolate(keys, t, [](float a, float b, float f) { return lerp(a, b, f); });
}

template <class Key>
float lastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0 : keys.back().time;
}

// Writes one track's value at time t to the node. A track without keys, or a node without the
// component the property needs, leaves things as they are.
void sampleTrack(const AnimationTrack& track, Node& n, float t) {
    // Colours and sprites have their own key lists, so they are handled first and return; all
    // other properties share floatKeys below.
    switch (track.property) {
        case AnimatedProperty::Color:
            if (track.colorKeys.empty()) return;
            if (auto* g = n.getComponent<Graphic>()) g->color = interpolate(track.colorKeys, t, Color::lerp);
            return;
        // Sprites do not blend: each one holds until the next key's time, and the first also shows
        // before its own key.
        case AnimatedProperty::Sprite:
            if (track.spriteKeys.empty()) return;
            if (auto* img = n.getComponent<Image>())
                img->sprite = track.spriteKeys[keyBefore(track.spriteKeys, t)].sprite;
            return;
        default:
            break;
    }
    if (track.floatKeys.empty()) return;
    float v = floatAt(track.floatKeys, t);
    // Each case reads the other parts back from the node and changes only its own, so separate x
    // and y tracks can work on one node. A uniform localScale keeps z.
    switch (track.property) {
        case AnimatedProperty::AnchoredPositionX:
            n.setAnchoredPosition({v, n.anchoredPosition().y});
            break;
        case AnimatedProperty::AnchoredPositionY:
            n.setAnchoredPosition({n.anchoredPosition().x, v});
            break;
        case AnimatedProperty::LocalScale:
            n.setLocalScale({v, v, n.localScale().z});
            break;
        case AnimatedProperty::LocalScaleX:
            n.setLocalScale({v, n.localScale().y, n.localScale().z});
            break;
        case AnimatedProperty::LocalScaleY:
            n.setLocalScale({n.localScale().x, v, n.localScale().z});
            break;
        case AnimatedProperty::RotationZ: {
            Vec3 e = n.localEulerAngles();
            n.setLocalEulerAngles({e.x, e.y, v});
            break;
        }
        // A Color track writes alpha too, so on the same graphic whichever of the two tracks comes
        // later in the clip decides the alpha.
        case AnimatedProperty::ColorAlpha:
            if (auto* g = n.getComponent<Graphic>()) g->color.a = v;
            break;
        default:
            break;
    }
}

// --- Parsing ---------------------------------------------------------------------------------

using nlohmann::json;

// Reads one controller from JSON. Paths in errors name the place in the data, such as
// "/states/0/clip/tracks/1/keys/2/1" for the value of a key. It keeps references to the resolver
// and error list, so both must outlive it.
class Parser {
public:
    Parser(const SpriteResolver& resolve, std::vector<AnimationDataError>& errors)
        : resolve_(resolve), errors_(errors) {}

    void controller(const json& j, AnimatorController& out) {
        if (!j.is_object()) return fail("", "an animator controller must be an object");
        for (auto& [key, value] : j.items())
            if (key != "defaultState" && key != "states" && key != "triggers")
                fail("/" + key, "unknown field '" + key + "'");
        // Everything after this looks up states by name, so without a usable list the parse ends
        // here and the controller stays empty.
        auto states = j.find("states");
        if (states == j.end() || !states->is_array() || states->empty())
            return fail("/states", "'states' must be a non-empty array");
        for (size_t i = 0; i < states->size(); ++i) {
            AnimatorState s;
            std::string path = "/states/" + std::to_string(i);
            if (state((*states)[i], path, s)) {
                // The first state of a name is kept and later ones are dropped, since lookups go
                // by name.
                if (out.findState(s.name) >= 0)
                    fail(path + "/name", "a second state named '" + s.name + "'");
                else
                    out.states.push_back(std::move(s));
            }
        }
        // This waits until all states are read, so a state may name one that comes later in the
        // array. An unknown name is reported but stays in the state; update() ignores it.
        for (size_t i = 0; i < out.states.size(); ++i)
            if (!out.states[i].next.empty() && out.findState(out.states[i].next) < 0)
                fail("/states/" + std::to_string(i) + "/next", "no state named '" + out.states[i].next + "'");
        if (auto d = j.find("defaultState"); d != j.end()) {
            if (!d->is_string())
                fail("/defaultState", "'defaultState' must be a string");
            else if (out.findState(d->get<std::string>()) < 0)
                fail("/defaultState", "no state named '" + d->get<std::string>() + "'");
            else
                out.defaultState = d->get<std::string>();
        }
        // With a missing or rejected defaultState, the first accepted state becomes the default.
        if (out.defaultState.empty() && !out.states.empty()) out.defaultState = out.states.front().name;
        if (auto t = j.find("triggers"); t != j.end()) {
            if (!t->is_object()) return fail("/triggers", "'triggers' must be an object of state names");
            for (auto& [name, target] : t->items()) {
                std::string path = "/triggers/" + name;
                if (!target.is_string())
                    fail(path, "a trigger must name a state");
                else if (out.findState(target.get<std::string>()) < 0)
                    fail(path, "no state named '" + target.get<std::string>() + "'");
                else
                    out.triggers.emplace_back(name, target.get<std::string>());
            }
        }
    }

private:
    void fail(const std::string& path, const std::string& message) { errors_.push_back({path, message}); }

    // Returns false only when the state cannot be used: not an object, no name or no clip. Other
    // problems are reported but the state is kept, so references to its name still resolve.
    bool state(const json& j, const std::string& path, AnimatorState& out) {
        if (!j.is_object()) return fail(path, "a state must be an object"), false;
        for (auto& [key, value] : j.items())
            if (key != "name" && key != "loop" && key != "next" && key != "clip")
                fail(path + "/" + key, "unknown field '" + key + "'");
        auto name = j.find("name");
        if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
            return fail(path + "/name", "a state needs a name"), false;
        out.name = name->get<std::string>();
        if (auto loop = j.find("loop"); loop != j.end()) {
            if (loop->is_boolean())
                out.loop = loop->get<bool>();
            else
                fail(path + "/loop", "'loop' must be true or false");
        }
        // Comes after loop has been read, because the check below depends on out.loop whatever the
        // order of the fields in the data.
        if (auto next = j.find("next"); next != j.end()) {
            if (!next->is_string())
                fail(path + "/next", "'next' must be a state name");
            else if (out.loop)
                fail(path + "/next", "a looping state never ends, so it has no next state");
            else
                out.next = next->get<std::string>();
        }
        auto c = j.find("clip");
        if (c == j.end()) return fail(path + "/clip", "a state needs a clip"), false;
        clip(*c, path + "/clip", out.clip);
        return true;
    }

    void clip(const json& j, const std::string& path, AnimationClip& out) {
        if (!j.is_object()) return fail(path, "a clip must be an object");
        for (auto& [key, value] : j.items())
            if (key != "length" && key != "tracks") fail(path + "/" + key, "unknown field '" + key + "'");
        if (auto len = j.find("length"); len != j.end()) {
            if (len->is_number() && len->get<float>() >= 0)
                out.length = len->get<float>();
            else
                fail(path + "/length", "'length' must be a number of seconds, 0 or more");
        }
        auto tracks = j.find("tracks");
        if (tracks == j.end() || !tracks->is_array())
            return fail(path + "/tracks", "'tracks' must be an array");
        for (size_t i = 0; i < tracks->size(); ++i) {
            AnimationTrack t;
            if (track((*tracks)[i], path + "/tracks/" + std::to_string(i), t))
                out.tracks.push_back(std::move(t));
        }
    }

    // Returns false if the track or any of its keys is bad, and clip() then drops the whole track
    // instead of playing it with gaps.
    bool track(const json& j, const std::string& path, AnimationTrack& out) {
        if (!j.is_object()) return fail(path, "a track must be an object"), false;
        for (auto& [key, value] : j.items())
            if (key != "path" && key != "property" && key != "keys")
                fail(path + "/" + key, "unknown field '" + key + "'");
        if (auto p = j.find("path"); p != j.end()) {
            if (!p->is_string()) return fail(path + "/path", "'path' must be a string of child names"), false;
            out.path = p->get<std::string>();
        }
        auto prop = j.find("property");
        if (prop == j.end() || !prop->is_string())
            return fail(path + "/property", "a track needs a property"), false;
        const std::string name = prop->get<std::string>();
        auto known = std::find_if(std::begin(kProperties), std::end(kProperties),
                                  [&](const PropertyName& p) { return name == p.name; });
        if (known == std::end(kProperties))
            return fail(path + "/property", "unknown property '" + name + "'"), false;
        // Must be set before the keys are read: key() picks the value format and the key list from
        // it.
        out.property = known->property;

        auto keys = j.find("keys");
        if (keys == j.end() || !keys->is_array() || keys->empty())
            return fail(path + "/keys", "'keys' must be a non-empty array of [time, value]"), false;
        bool ok = true;
        float previous = -1;
        for (size_t i = 0; i < keys->size(); ++i) {
            const json& k = (*keys)[i];
            std::string kp = path + "/keys/" + std::to_string(i);
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
                fail(kp, "a key must be [time, value]");
                ok = false;
                continue;
            }
            float time = k[0].get<float>();
            // Equal times are allowed and make a jump. A rejected time does not become the new
            // previous: after 0, 2, 1 a key at 1.5 fails as well, being compared with 2.
            if (time < 0 || time < previous) {
                fail(kp + "/0", "key times must be 0 or more and in ascending order");
                ok = false;
                continue;
            }
            previous = time;
            // The call stands left of && so that it runs even after an earlier failure; the other
            // way round, later bad values would go unreported.
            ok = key(k[1], kp + "/1", time, out) && ok;
        }
        return ok;
    }

    bool key(const json& v, const std::string& path, float time, AnimationTrack& out) {
        switch (out.property) {
            case AnimatedProperty::Color: {
                if (!v.is_array() || (v.size() != 3 && v.size() != 4) ||
                    !std::all_of(v.begin(), v.end(), [](const json& c) { return c.is_number(); }))
                    return fail(path, "a colour must be [r, g, b] or [r, g, b, a]"), false;
                // Three numbers give an alpha of 1.
                Color c{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                        v.size() == 4 ? v[3].get<float>() : 1};
                out.colorKeys.push_back({time, c});
                return true;
            }
            case AnimatedProperty::Sprite: {
                if (!v.is_string()) return fail(path, "a sprite frame must be a resource name"), false;
                SpriteKey k{time, v.get<std::string>(), {}};
                if (resolve_) k.sprite = resolve_(k.name);
                // A default id means that no sprite was found. The key fails, and with it the
                // track.
                if (k.sprite.id() == ObjectId{}) return fail(path, "unknown sprite '" + k.name + "'"), false;
                out.spriteKeys.push_back(std::move(k));
                return true;
            }
            default:
                if (!v.is_number()) return fail(path, "the value must be a number"), false;
                out.floatKeys.push_back({time, v.get<float>()});
                return true;
        }
    }

    const SpriteResolver& resolve_;
    std::vector<AnimationDataError>& errors_;
};

}  // namespace

// A length of 0 or more overrides the keys, so it can cut a clip short or hold its last values
// longer. Otherwise the latest key of any track ends the clip; without keys it lasts 0 seconds.
float AnimationClip::duration() const {
    if (length >= 0) return length;
    float d = 0;
    for (const auto& t : tracks)
        d = std::max({d, lastTime(t.floatKeys), lastTime(t.colorKeys), lastTime(t.spriteKeys)});
    return d;
}

void AnimationClip::sample(Node& root, float time) const {
    // The duration is never negative, as std::clamp needs its lower bound not to exceed the upper
    // one.
    float t = std::clamp(time, 0.0f, duration());
    // Tracks apply in order, so a later one overwrites an earlier one on the same property. A path
    // that leads to no node is skipped.
    for (const auto& track : tracks)
        if (Node* n = resolvePath(root, track.path)) sampleTrack(track, *n, t);
}

int AnimatorController::findState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// A listed trigger comes before a state of the same name. Without a listing, the trigger name
// itself is taken as a state name; -1 means neither exists.
int AnimatorController::stateForTrigger(const std::string& trigger) const {
    for (const auto& [name, state] : triggers)
        if (name == trigger) return findState(state);
    return findState(trigger);
}

// The result is never null, even for bad data, so callers must look at errors to tell whether it
// is complete. New errors are added after those already in the list.
std::shared_ptr<AnimatorController> parseAnimatorController(const nlohmann::json& data,
                                                            const SpriteResolver& resolveSprite,
                                                            std::vector<AnimationDataError>& errors) {
    auto out = std::make_shared<AnimatorController>();
    Parser(resolveSprite, errors).controller(data, *out);
    return out;
}

bool Animator::setTrigger(const std::string& name) {
    if (!isActiveAndEnabled() || !controller) return false;
    int s = controller->stateForTrigger(name);
    if (s < 0) return false;
    // Taking over the controller here keeps update() from seeing a change and restarting at the
    // default state, which would lose the state just entered.
    playing_ = controller;
    enter(s);
    return true;
}

bool Animator::play(const std::string& stateName) {
    if (!isActiveAndEnabled() || !controller) return false;
    int s = controller->findState(stateName);
    if (s < 0) return false;
    playing_ = controller;
    enter(s);
    return true;
}

std::string Animator::currentState() const {
    if (!playing_ || state_ < 0) return {};
    return playing_->states[static_cast<size_t>(state_)].name;
}

// Restarts the time even if the state is already current. The nodes change only when update() next
// samples.
void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
}

// Enabling again starts over from the default state rather than resuming. Without a controller the
// index is -1 and update() does nothing.
void Animator::onEnable() {
    playing_ = controller;
    enter(controller ? controller->findState(controller->defaultState) : -1);
}

void Animator::update() {
    if (playing_ != controller) onEnable();  // a new controller starts over from its default state
    if (!playing_ || state_ < 0) return;
    const AnimatorState& st = playing_->states[static_cast<size_t>(state_)];
    float length = st.clip.duration();
    st.clip.sample(*node(), time_);
    // Time is capped at the length below, so the end pose has just been sampled when this is true.
    // The next state is first sampled in the following update, and at most one change happens per
    // update, so even zero-length states that lead to each other cannot loop here.
    if (!st.loop && time_ >= length && !st.next.empty()) {
        int next = playing_->findState(st.next);
        if (next >= 0) {
            enter(next);
            return;
        }
    }
    // Advancing after sampling lets a new state show its pose at time 0 first. In a loop of 1 s,
    // 0.95 plus 0.1 wraps to 0.05. A loop of length 0 must not reach fmod, which would give NaN;
    // it takes the other branch and stays at 0.
    time_ += world().clock().deltaTime();
    // Loops wrap so the time never grows large enough to lose precision; other clips stop at the end.
    if (st.loop && length > 0)
        time_ = std::fmod(time_, length);
    else
        time_ = std::min(time_, length);
}

}  // namespace engine
