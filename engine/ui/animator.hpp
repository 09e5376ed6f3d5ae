// An animator: plays short, data-defined clips of node properties (anchored position x/y, local
// scale, rotation about z, a graphic's colour, an image's sprite frames) on its node and the
// nodes below it. A controller holds named states, each a clip with a loop flag and optionally
// the state that follows when a clip that does not loop ends; otherwise such a clip holds its
// last frame. The default state plays from its start whenever the animator is enabled;
// setTrigger(name) restarts the state that the trigger names (a trigger without an entry of its
// own names the state of the same name). Keys interpolate linearly; sprite frames switch at their
// key times. Clips are plain structs; parseAnimatorController() reads them from scene data JSON:
//
//   {"defaultState": "Idle",
//    "states": [{"name": "Idle", "loop": true, "clip": {"length": 1, "tracks": [
//                  {"path": "", "property": "localScale", "keys": [[0, 1], [0.5, 1.2], [1, 1]]},
//                  {"path": "arm", "property": "rotation.z", "keys": [[0, 0], [0.3, -40]]},
//                  {"property": "color", "keys": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]},
//                  {"property": "sprite", "keys": [[0, "Art/snip1"], [0.1, "Art/snip2"]]}]}},
//               {"name": "Pressed", "loop": false, "next": "Idle", "clip": {...}}],
//    "triggers": {"press": "Pressed"}}
//
// Properties: anchoredPosition.x, anchoredPosition.y, localScale (x and y together),
// localScale.x, localScale.y, rotation.z, color, color.a, sprite. A clip's length defaults to
// its last key time. The animator samples in its update(); while disabled the pose stays put.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Texture;

enum class AnimatedProperty {
    AnchoredPositionX,
    AnchoredPositionY,
    LocalScale,
    LocalScaleX,
    LocalScaleY,
    RotationZ,
    Color,
    ColorAlpha,
    Sprite,
};

struct FloatKey {
    float time = 0;
    float value = 0;
};
struct ColorKey {
    float time = 0;
    Color value;
};
struct SpriteKey {
    float time = 0;
    std::string name;
    Ref<Texture> sprite;
};

/// One property of one node over time. Keys are in ascending time order; which list is used
/// follows from the property (colorKeys for Color, spriteKeys for Sprite, floatKeys otherwise).
struct AnimationTrack {
    /// Child names from the animator's node, joined by '/'; empty means the node itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::AnchoredPositionX;
    std::vector<FloatKey> floatKeys;
    std::vector<ColorKey> colorKeys;
    std::vector<SpriteKey> spriteKeys;
};

struct AnimationClip {
    std::vector<AnimationTrack> tracks;
    /// Seconds; below zero means the time of the last key.
    float length = -1;

    float duration() const;
    /// Poses the nodes below `root` as they are `time` seconds into the clip (clamped to it).
    void sample(Node& root, float time) const;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    bool loop = true;
    /// The state that plays when this clip ends; only for clips that do not loop.
    std::string next;
};

struct AnimatorController {
    std::string defaultState;
    std::vector<AnimatorState> states;
    /// Trigger name to state name.
    std::vector<std::pair<std::string, std::string>> triggers;

    /// The index of the state with this name, or -1.
    int findState(const std::string& name) const;
    /// The index of the state a trigger switches to, or -1.
    int stateForTrigger(const std::string& trigger) const;
};

/// Finds a sprite by resource name; returns an empty ref when there is none.
using SpriteResolver = std::function<Ref<Texture>(const std::string& name)>;

/// A mistake in animation data: where (a JSON pointer below the parsed value) and what.
struct AnimationDataError {
    std::string path;
    std::string message;
};

/// Reads a controller from scene data. Every mistake is added to `errors` (the rest still
/// parses); a sprite the resolver does not know is a mistake too.
std::shared_ptr<AnimatorController> parseAnimatorController(const nlohmann::json& data,
                                                            const SpriteResolver& resolveSprite,
                                                            std::vector<AnimationDataError>& errors);

class Animator : public Component {
public:
    /// Shared: many nodes (every star of a constellation) play the same controller.
    std::shared_ptr<const AnimatorController> controller;

    /// Restarts the state the trigger names; false (and nothing changes) when the animator is not
    /// playing or the trigger names no state.
    bool setTrigger(const std::string& name);
    /// Restarts a state by name; false when there is no such state or the animator is not playing.
    bool play(const std::string& stateName);
    /// The name of the state playing, empty when none.
    std::string currentState() const;
    /// Seconds into the current state's clip (a loop's time wraps, other clips stop at the end).
    float stateTime() const { return time_; }

protected:
    void onEnable() override;
    void update() override;

private:
    void enter(int state);

    std::shared_ptr<const AnimatorController> playing_;  // the controller `state_` belongs to
    int state_ = -1;
    float time_ = 0;
};

}  // namespace engine
