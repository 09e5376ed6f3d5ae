/*
 * Binds six image effects to the names scene data uses, in two steps: first each type with its
 * fields and operations, then the shaders and textures its code loads by name. The second step
 * takes the asset names from the classes' own constants, so what is declared cannot drift from
 * what those constants say. It refers to each type by string alone, so the strings of both steps
 * have to match.
 */
#include "game/effects/image_effect_types.hpp"

#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"
#include "game/effects/glintra_broken_screen.hpp"
#include "game/effects/glintra_burning_fx.hpp"
#include "game/effects/glintra_heat.hpp"
#include "game/effects/glintra_liquify.hpp"
#include "game/effects/glintra_rain.hpp"
#include "game/effects/glintra_real_vhs.hpp"

namespace story {

void registerImageEffectTypes(engine::TypeRegistry& types) {
    // Bound names are strings apart from the C++ members: renaming a member leaves scene data
    // alone, while changing a string breaks the scenes that use it.
    types.add<Glintra_Rain>("_Glintra_Rain")
        .field("Fade", &Glintra_Rain::Fade)
        .field("Intensity", &Glintra_Rain::Intensity)
        .field("DirectionX", &Glintra_Rain::DirectionX)
        .field("Size", &Glintra_Rain::Size)
        .field("Speed", &Glintra_Rain::Speed)
        .field("Distortion", &Glintra_Rain::Distortion)
        .op("setFade", &Glintra_Rain::setFade);

    // JITTER is bound as a field only, since changeParam takes no argument for it.
    types.add<Glintra_realVHS>("_Glintra_realVHS")
        .field("TRACKING", &Glintra_realVHS::TRACKING)
        .field("JITTER", &Glintra_realVHS::JITTER)
        .field("GLITCH", &Glintra_realVHS::GLITCH)
        .field("NOISE", &Glintra_realVHS::NOISE)
        .field("Constrast", &Glintra_realVHS::Constrast)
        .op("changeParam", &Glintra_realVHS::changeParam);

    types.add<Glintra_BrokenScreen>("_Glintra_BrokenScreen")
        .field("Fade", &Glintra_BrokenScreen::Fade)
        .field("Shadow", &Glintra_BrokenScreen::Shadow)
        .op("setFade", &Glintra_BrokenScreen::setFade);

    // Scene data says _Alpha although the member is Alpha.
    types.add<Glintra_Liquify>("_Glintra_Liquify")
        .field("_Alpha", &Glintra_Liquify::Alpha)
        .field("TurnToLiquid", &Glintra_Liquify::TurnToLiquid)
        .op("setAlpha", &Glintra_Liquify::setAlpha)
        .op("setTurnToLiquid", &Glintra_Liquify::setTurnToLiquid);

    // No operation is bound for this type, only fields.
    types.add<Glintra_Heat>("_Glintra_Heat")
        .field("_Alpha", &Glintra_Heat::Alpha)
        .field("Heat", &Glintra_Heat::Heat)
        .field("Speed", &Glintra_Heat::Speed);

    types.add<Glintra_BurningFX>("_Glintra_BurningFX");

    // What their code loads by name.
    types.requireResource<engine::Shader>(Glintra_Rain::kShader, "_Glintra_Rain");
    types.requireResource<engine::Texture>(Glintra_Rain::kRainTexture, "_Glintra_Rain");
    // Three entries for the tape: its shader and the two textures awake fetches.
    types.requireResource<engine::Shader>(Glintra_realVHS::kShader, "_Glintra_realVHS");
    types.requireResource<engine::Texture>(Glintra_realVHS::kVhsTexture, "_Glintra_realVHS");
    types.requireResource<engine::Texture>(Glintra_realVHS::kVhs2Texture, "_Glintra_realVHS");
    types.requireResource<engine::Shader>(Glintra_BrokenScreen::kShader, "_Glintra_BrokenScreen");
    types.requireResource<engine::Texture>(Glintra_BrokenScreen::kCrackTexture, "_Glintra_BrokenScreen");
    types.requireResource<engine::Shader>(Glintra_Liquify::kShader, "_Glintra_Liquify");
    types.requireResource<engine::Texture>(Glintra_Liquify::kWaterTexture, "_Glintra_Liquify");
    types.requireResource<engine::Shader>(Glintra_Heat::kShader, "_Glintra_Heat");
    types.requireResource<engine::Shader>(Glintra_BurningFX::kShader, "_Glintra_BurningFX");
}

}  // namespace story
