#include "game/effects/effect_types.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/shader.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"
#include "game/effects/reduced_drawing.hpp"

namespace story {

// Bases are looked up when asked, so CameraEffect (from the render layer) may be registered after.
void registerEffectTypes(engine::TypeRegistry& types) {
    types.add<Lumora_Blur_Movie>("Lumora_Blur_Movie")
        .base<engine::CameraEffect>()
        .field("Factor", &Lumora_Blur_Movie::Factor)
        .property("Radius", &Lumora_Blur_Movie::Radius, &Lumora_Blur_Movie::setRadius, engine::Bindable);

    types.add<Lumora_Glow_Glow_Color>("Lumora_Glow_Glow_Color")
        .base<engine::CameraEffect>()
        .field("Amount", &Lumora_Glow_Glow_Color::Amount)
        .field("Threshold", &Lumora_Glow_Glow_Color::Threshold)
        .field("GlowColor", &Lumora_Glow_Glow_Color::GlowColor)
        .op("setAmountThres", &Lumora_Glow_Glow_Color::setAmountThres);

    // The shaders their code makes materials from.
    types.requireResource<engine::Shader>(Lumora_Blur_Movie::kShader, "Lumora_Blur_Movie");
    types.requireResource<engine::Shader>(Lumora_Glow_Glow_Color::kShader, "Lumora_Glow_Glow_Color");
    // The steps the movie blur, the steam and the glow share.
    types.requireResource<engine::Shader>(kReducedShader,
                                          "reduced_drawing (the movie blur, the steam and the glow)");
}

}  // namespace story
