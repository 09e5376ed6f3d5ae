/*
 * Connects the UI components to scene data and turns animator JSON into shared controllers.
 * loadController parses a file into a resource. Code asks for that resource through
 * animatorController and data through the codec, and both then run holdFrames, which fetches each
 * frame's texture for the asking user and repoints the frames of the one shared controller.
 * registerUiTypes declares the names that data may write, and the controller and padding fields it
 * lists are read by the codecs here. A loaded controller carries its resource name inside its
 * deleter, which is how encode can write that name back.
 */
#include "engine/ui/ui_types.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/graphic.hpp"
#include "engine/render/image.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/render/rect_clip.hpp"
#include "engine/render/text_label.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/free_scroll_view.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {
namespace {

/// Frees a loaded controller and remembers its resource name, so a field reads back as the name.
struct NamedController {
    // Lives in the shared_ptr's control block as part of the deleter, so the name lasts as long as
    // the controller does and AnimatorController needs no field for it.
    std::string name;
    void operator()(AnimatorController* c) const { delete c; }
};

/// Asks `get` for the texture of every sprite frame (holding it for the controller's user) and
/// points the frame at what it returns, so frames stay right when a texture was freed and loaded
/// again while the controller stayed cached. False when a frame's texture could not be had.
template <class Get>
bool holdFrames(AnimatorController& c, Get get) {
    // One failure does not end the loops: the remaining frames are still asked for and repointed,
    // and the result is false if one or more of them failed.
    bool ok = true;
    for (auto& state : c.states)
        for (auto& track : state.clip.tracks)
            for (auto& key : track.spriteKeys) {
                // `get` may succeed and still leave `t` null; that frame then keeps the sprite it
                // had.
                Object* t = nullptr;
                if (!get(key.name, t)) {
                    ok = false;
                } else if (t) {
                    // The cast holds because both callers ask for typeid(Texture). The write goes
                    // into the shared controller, so everyone who holds this controller sees the
                    // new texture.
                    key.sprite = Ref<Texture>(static_cast<Texture*>(t));
                }
            }
    // False does not mean the controller is untouched, since frames found before or after the
    // failing one have already been repointed.
    return ok;
}

// Builds the resource from its file, or returns null with the reasons in `error`. Sprite names are
// resolved while parsing, but no user is known at this point, so holding the textures for a user
// is left to holdFrames when the controller is asked for.
std::unique_ptr<AnimatorControllerResource> loadController(const ResourceFile& f, std::string& error) {
    Json data;
    if (!readJsonFile(f.path, data, error)) return nullptr;
    // Without a current world there is no Resources service to ask, and each sprite then resolves
    // to a null reference.
    Resources* resources = World::exists() ? &World::current().service<Resources>() : nullptr;
    // The text in `why` goes no further: a texture that cannot be had becomes a null reference
    // here. holdFrames asks for the same names again later, and its result is the one that callers
    // see.
    auto resolve = [resources](const std::string& name) {
        std::string why;
        Object* t = resources ? resources->acquire(typeid(Texture), name, why) : nullptr;
        return Ref<Texture>(static_cast<Texture*>(t));
    };
    std::vector<AnimationDataError> errors;
    auto parsed = parseAnimatorController(nlohmann::json(data), resolve, errors);
    // The parser collects its complaints instead of stopping the load itself, so this test must
    // come before `*parsed` is used below; that line relies on a value being there when no errors
    // were reported.
    if (!errors.empty()) {
        // Joins the complaints into one line, with the path in front where there is one: starting
        // from an empty `error`, path "a" with message "x" and then no path with message "y" give
        // "a: x; y".
        for (auto& e : errors)
            error += (error.empty() ? "" : "; ") + (e.path.empty() ? "" : e.path + ": ") + e.message;
        return nullptr;
    }
    auto out = std::make_unique<AnimatorControllerResource>();
    // make_shared cannot take a custom deleter, so the controller is allocated with new and handed
    // over together with its NamedController. Creating it another way would make encode write a
    // summary in place of the name.
    out->controller = std::shared_ptr<AnimatorController>(new AnimatorController(std::move(*parsed)),
                                                          NamedController{f.name});
    return out;
}

}  // namespace

// Gets the controller for `user`, then each frame's texture for the same `user`, so the textures
// are held by whoever asked for the controller. One frame without a texture is enough to make the
// result null.
std::shared_ptr<const AnimatorController> animatorController(const std::string& name, Node* user) {
    Resources& resources = World::current().service<Resources>();
    auto* res = resources.get<AnimatorControllerResource>(name, user);
    if (!res) return nullptr;
    // A null texture counts as a failure here, whereas the codec's callback takes its verdict from
    // what ctx.resource returns.
    bool ok = holdFrames(*res->controller, [&](const std::string& frame, Object*& t) {
        t = resources.get(typeid(Texture), frame, user);
        return t != nullptr;
    });
    // The caller shares ownership, so the controller stays alive even if the resource object is
    // deleted. That does not extend to the textures, which are held through `user`.
    return ok ? res->controller : nullptr;
}

// Clears `out` first, so a failed lookup cannot leave an earlier controller in the field. When
// only a frame's texture fails, `out` is already set, so callers must go by the return value and
// not by whether `out` is null.
bool Codec<std::shared_ptr<const AnimatorController>>::decode(const Json& j,
                                                              std::shared_ptr<const AnimatorController>& out,
                                                              DecodeContext& ctx) {
    out.reset();
    Object* o = nullptr;
    if (!ctx.resource(typeid(AnimatorControllerResource), j, o)) return false;
    auto* res = static_cast<AnimatorControllerResource*>(o);
    // A lookup can succeed without an object; the field is then simply empty, which is valid data.
    if (!res) return true;
    out = res->controller;
    // The frame name is wrapped as Json so that it takes the same route through the context as a
    // name written in the scene.
    return holdFrames(*res->controller, [&](const std::string& frame, Object*& t) {
        return ctx.resource(typeid(Texture), Json(frame), t);
    });
}

Json Codec<std::shared_ptr<const AnimatorController>>::encode(
    const std::shared_ptr<const AnimatorController>& c) {
    if (!c) return nullptr;
    // get_deleter gives null unless the pointer was made with a NamedController, so a controller
    // built in code falls through to the summary. The conversion to a pointer to const keeps the
    // control block, so the deleter is still found.
    if (auto* named = std::get_deleter<NamedController>(c)) return named->name;
    return Json{{"defaultState", c->defaultState}, {"states", c->states.size()}};
}

// Reads into a local and copies it to `out` only when each key was good, so a mistake leaves `out`
// as it was. Sides left out become 0 and do not keep their earlier value: {"top": 20, "left": 8}
// gives left 8, right 0, top 20, bottom 0.
bool Codec<Padding>::decode(const Json& j, Padding& out, DecodeContext& ctx) {
    if (j.is_number()) {
        float v = j.get<float>();
        out = {v, v, v, v};
        return true;
    }
    if (!j.is_object()) return ctx.expected(label(), j), false;
    Padding p;
    bool ok = true;
    for (auto& [key, value] : j.items()) {
        auto step = ctx.at(key);
        float* side = key == "left"     ? &p.left
                      : key == "right"  ? &p.right
                      : key == "top"    ? &p.top
                      : key == "bottom" ? &p.bottom
                                        : nullptr;
        if (!side) {
            ctx.fail("padding has no side '" + key + "' (it has left, right, top, bottom)");
            ok = false;
        } else {
            // The decode stands to the left of `&&` so that it runs even after an earlier side
            // failed; the other way round, later sides would go unchecked.
            ok = Codec<float>::decode(value, *side, ctx) && ok;
        }
    }
    if (ok) out = p;
    return ok;
}

// The quoted names are the vocabulary of scene data and are separate from the C++ names: renaming
// a member leaves data working, while changing a string breaks the files that use it.
void registerUiTypes(TypeRegistry& r) {
    r.enumeration<TextAlign>("TextAlign", {{"TopLeft", TextAlign::TopLeft},
                                           {"Top", TextAlign::Top},
                                           {"TopRight", TextAlign::TopRight},
                                           {"Left", TextAlign::Left},
                                           {"Center", TextAlign::Center},
                                           {"Right", TextAlign::Right},
                                           {"BottomLeft", TextAlign::BottomLeft},
                                           {"Bottom", TextAlign::Bottom},
                                           {"BottomRight", TextAlign::BottomRight}});
    // Data refers to these by name, so it does not depend on their numeric order, but
    // VerticalLayoutGroup::layout() does.
    r.enumeration<ChildAlignment>("ChildAlignment", {{"UpperLeft", ChildAlignment::UpperLeft},
                                                     {"UpperCenter", ChildAlignment::UpperCenter},
                                                     {"UpperRight", ChildAlignment::UpperRight},
                                                     {"MiddleLeft", ChildAlignment::MiddleLeft},
                                                     {"MiddleCenter", ChildAlignment::MiddleCenter},
                                                     {"MiddleRight", ChildAlignment::MiddleRight},
                                                     {"LowerLeft", ChildAlignment::LowerLeft},
                                                     {"LowerCenter", ChildAlignment::LowerCenter},
                                                     {"LowerRight", ChildAlignment::LowerRight}});

    r.add<Canvas>("Canvas")
        .field("renderCamera", &Canvas::renderCamera)
        .field("sortOrder", &Canvas::sortOrder);
    r.add<CanvasScaler>("CanvasScaler")
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    r.add<FadeGroup>("FadeGroup")
        .field("alpha", &FadeGroup::alpha, Bindable)
        .field("interactable", &FadeGroup::interactable, Bindable)
        .field("blocksInput", &FadeGroup::blocksInput, Bindable);
    r.add<RectClip>("RectClip");

    // Image, TextLabel and LineGraphic take color and touchTarget from this entry through
    // .base<Graphic>(), so a field added here reaches all three.
    r.add<Graphic>("Graphic")
        .abstract()
        .field("color", &Graphic::color, Bindable)
        .field("touchTarget", &Graphic::touchTarget);
    r.add<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite, Bindable)
        .field("preserveAspect", &Image::preserveAspect)
        .field("border", &Image::border)
        .op("setNativeSize", &Image::setNativeSize);
    r.add<TextLabel>("TextLabel")
        .base<Graphic>()
        .field("text", &TextLabel::text, Bindable)
        .field("fontSize", &TextLabel::fontSize)
        .field("font", &TextLabel::font)
        .field("alignment", &TextLabel::alignment)
        .field("lineSpacing", &TextLabel::lineSpacing);
    r.add<LineGraphic>("LineGraphic")
        .base<Graphic>()
        .field("points", &LineGraphic::points)
        .field("width", &LineGraphic::width);

    r.add<Selectable>("Selectable")
        .abstract()
        .field("interactable", &Selectable::interactable, Bindable)
        .field("pressedScale", &Selectable::pressedScale)
        .op("click", &Selectable::click);
    r.add<Button>("Button")
        .base<Selectable>()
        .field("onClick", &Button::onClick)
        .field("answersBack", &Button::answersBack);
    r.add<Toggle>("Toggle")
        .base<Selectable>()
        .field("graphic", &Toggle::graphic)
        // From data the value is set quietly: loading a scene is not a change the handlers react to.
        .property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify)
        .field("onValueChanged", &Toggle::onValueChanged)
        .op("setIsOn", &Toggle::setIsOn);

    r.add<FreeScrollView>("FreeScrollView")
        .field("content", &FreeScrollView::content)
        .field("horizontal", &FreeScrollView::horizontal)
        .field("vertical", &FreeScrollView::vertical)
        .field("inertia", &FreeScrollView::inertia)
        .field("decelerationRate", &FreeScrollView::decelerationRate)
        .field("scrollSensitivity", &FreeScrollView::scrollSensitivity)
        .field("onValueChanged", &FreeScrollView::onValueChanged);
    // `padding` is read by Codec<Padding> above, and `childAlignment` by the enumeration declared
    // earlier in this function.
    r.add<VerticalLayoutGroup>("VerticalLayoutGroup")
        .field("spacing", &VerticalLayoutGroup::spacing)
        .field("padding", &VerticalLayoutGroup::padding)
        .field("childAlignment", &VerticalLayoutGroup::childAlignment)
        .field("setChildWidths", &VerticalLayoutGroup::setChildWidths)
        .op("layout", &VerticalLayoutGroup::layout);

    // `controller` goes through the codec above, so naming one in data also fetches its frames'
    // textures.
    r.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .op("setTrigger", &Animator::setTrigger)
        .op("play", &Animator::play);
    // The name that the loader receives with the file is the one NamedController keeps and encode
    // later writes.
    r.resource<AnimatorControllerResource>("AnimatorController")
        .folder("animations/")
        .extensions({".json"})
        .load(loadController);
}

}  // namespace engine
