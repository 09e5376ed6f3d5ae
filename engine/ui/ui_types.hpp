// The UI layer's part of scene data: canvases, fade groups, graphics, buttons and toggles, the
// free scroll view, the vertical layout group and the animator as component types, and animator
// controllers as a resource type. The app calls registerUiTypes on its registry once at start.
//   {"type": "Animator", "controller": "stars/twinkle"}   ->  assets/animations/stars/twinkle.json
//   {"type": "VerticalLayoutGroup", "padding": {"top": 20, "left": 8}}  (or one number for all sides)
// Sprites and animation frames are the render layer's textures: a program that calls this links
// engine_render too (the sprite fields name its Texture type).
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.hpp"
#include "engine/data/codec.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/vertical_layout_group.hpp"

namespace engine {

class Node;
class TypeRegistry;

/// A controller read from animations/NAME.json, shared by every animator that names it.
class AnimatorControllerResource : public Object {
public:
    std::shared_ptr<AnimatorController> controller;
};

/// A controller for code, its sprite frames held by `user` (or the current scene) as the
/// controller is: asking through resource<AnimatorControllerResource>() would not hold them.
/// Null when it is missing or has a mistake (see Resources::lastError()).
std::shared_ptr<const AnimatorController> animatorController(const std::string& name, Node* user = nullptr);

/// An animator's controller in scene data: the controller's resource name. Naming it holds its
/// frames' textures too, by the same user.
template <>
struct Codec<std::shared_ptr<const AnimatorController>> {
    static std::string label() { return "an animator controller name"; }
    static bool decode(const Json& j, std::shared_ptr<const AnimatorController>& out, DecodeContext& ctx);
    /// The name, null for none, or a summary for a controller that code made.
    static Json encode(const std::shared_ptr<const AnimatorController>& c);
};

/// Padding: one number for every side, or {"left", "right", "top", "bottom"} (left out: 0).
template <>
struct Codec<Padding> {
    static std::string label() { return "a number or {\"left\", \"right\", \"top\", \"bottom\"}"; }
    static bool decode(const Json& j, Padding& out, DecodeContext& ctx);
    static Json encode(const Padding& p) {
        return Json{{"left", p.left}, {"right", p.right}, {"top", p.top}, {"bottom", p.bottom}};
    }
};

/// Declares the UI component types, their enums and the AnimatorController resource. Calling it
/// again on the same registry declares the same again.
void registerUiTypes(TypeRegistry& r);

}  // namespace engine
