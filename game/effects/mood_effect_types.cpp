/*
 * Describes seven camera effects to the registry: the name scene data uses for each, its base, and
 * the fields and setters that can be reached by name. A block at the end then lists the shaders
 * and textures that six of them load by name in code, each tied to its type.
 */
#include "game/effects/mood_effect_types.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_blur_dither_offset.hpp"
#include "game/effects/lumora_blur_steam.hpp"
#include "game/effects/lumora_distortion_fisheye.hpp"
#include "game/effects/lumora_tv_brokenglass.hpp"
#include "game/effects/lumora_tv_vignetting.hpp"
#include "game/effects/vignette.hpp"

namespace story {

// The strings are the link to scene data. A C++ member can be renamed freely, but a changed string
// no longer matches scenes that use the old one.
void registerMoodEffectTypes(engine::TypeRegistry& types) {
    using engine::CameraEffect;
    // No fields here: the amounts live in the material alone, so a scene drives them through the
    // setters.
    types.add<Lumora_TV_BrokenGlass>("Lumora_TV_BrokenGlass")
        .base<CameraEffect>()
        .op("setSmall", &Lumora_TV_BrokenGlass::setSmall)
        .op("setMed", &Lumora_TV_BrokenGlass::setMed)
        .op("setHigh", &Lumora_TV_BrokenGlass::setHigh)
        .op("setBig", &Lumora_TV_BrokenGlass::setBig);

    types.add<Lumora_TV_Vignetting>("Lumora_TV_Vignetting")
        .base<CameraEffect>()
        .field("Vignetting", &Lumora_TV_Vignetting::Vignetting)
        .field("VignettingFull", &Lumora_TV_Vignetting::VignettingFull)
        .field("VignettingDirt", &Lumora_TV_Vignetting::VignettingDirt)
        .field("VignettingColor", &Lumora_TV_Vignetting::VignettingColor)
        .op("setVignetting", &Lumora_TV_Vignetting::setVignetting);

    types.add<Lumora_Atmosphere_Rain>("Lumora_Atmosphere_Rain")
        .base<CameraEffect>()
        .field("Intensity", &Lumora_Atmosphere_Rain::Intensity)
        .field("DirectionX", &Lumora_Atmosphere_Rain::DirectionX)
        .field("Size", &Lumora_Atmosphere_Rain::Size)
        .field("Speed", &Lumora_Atmosphere_Rain::Speed)
        .field("Distortion", &Lumora_Atmosphere_Rain::Distortion)
        .op("setFade", &Lumora_Atmosphere_Rain::setFade);

    types.add<Lumora_Blur_Steam>("Lumora_Blur_Steam")
        .base<CameraEffect>()
        .op("setRadius", &Lumora_Blur_Steam::setRadius);

    types.add<Lumora_Blur_DitherOffset>("Lumora_Blur_DitherOffset")
        .base<CameraEffect>()
        .op("setDistance", &Lumora_Blur_DitherOffset::setDistance);

    types.add<Lumora_Distortion_FishEye>("Lumora_Distortion_FishEye")
        .base<CameraEffect>()
        .field("Distortion", &Lumora_Distortion_FishEye::Distortion)
        .op("setDistort", &Lumora_Distortion_FishEye::setDistort);

    // _shader is private, and the friend declaration in the class lets this function name it. It
    // has to stay registered, since a vignette enabled without a shader gets no material.
    types.add<Vignette>("Vignette")
        .base<CameraEffect>()
        .field("_falloff", &Vignette::_falloff)
        .field("darkness", &Vignette::darkness)
        .field("_shader", &Vignette::_shader)
        .op("set", &Vignette::set);

    // What their code loads by name (Vignette's shader is a field of the scene).
    types.requireResource<engine::Shader>(Lumora_TV_BrokenGlass::kShader, "Lumora_TV_BrokenGlass");
    // Listed as required although drawing falls back to the procedural pass without it, as with
    // the vignette picture below: a missing picture would change the look rather than stop the
    // drawing.
    types.requireResource<engine::Texture>(Lumora_TV_BrokenGlass::kGlassTexture, "Lumora_TV_BrokenGlass");
    types.requireResource<engine::Shader>(Lumora_TV_Vignetting::kShader, "Lumora_TV_Vignetting");
    types.requireResource<engine::Texture>(Lumora_TV_Vignetting::kVignetteTexture, "Lumora_TV_Vignetting");
    // An effect that loads by name needs a line here besides its registration above, and the
    // second argument repeats the registered type name.
    types.requireResource<engine::Shader>(Lumora_Atmosphere_Rain::kShader, "Lumora_Atmosphere_Rain");
    types.requireResource<engine::Texture>(Lumora_Atmosphere_Rain::kRainTexture, "Lumora_Atmosphere_Rain");
    types.requireResource<engine::Shader>(Lumora_Blur_Steam::kShader, "Lumora_Blur_Steam");
    types.requireResource<engine::Shader>(Lumora_Blur_DitherOffset::kShader, "Lumora_Blur_DitherOffset");
    types.requireResource<engine::Shader>(Lumora_Distortion_FishEye::kShader, "Lumora_Distortion_FishEye");
}

}  // namespace story
