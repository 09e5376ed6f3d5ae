#include "game/effects/image_effect_types.hpp"

#include "game/effects/glintra_broken_screen.hpp"
#include "game/effects/glintra_burning_fx.hpp"
#include "game/effects/glintra_heat.hpp"
#include "game/effects/glintra_liquify.hpp"
#include "game/effects/glintra_rain.hpp"
#include "game/effects/glintra_real_vhs.hpp"

namespace story {

void registerImageEffectTypes(engine::TypeRegistry& types) {
    types.add<_Glintra_Rain>("_Glintra_Rain")
        .field("Fade", &_Glintra_Rain::Fade)
        .field("Intensity", &_Glintra_Rain::Intensity)
        .field("DirectionX", &_Glintra_Rain::DirectionX)
        .field("Size", &_Glintra_Rain::Size)
        .field("Speed", &_Glintra_Rain::Speed)
        .field("Distortion", &_Glintra_Rain::Distortion)
        .op("setFade", &_Glintra_Rain::setFade);

    types.add<_Glintra_realVHS>("_Glintra_realVHS")
        .field("TRACKING", &_Glintra_realVHS::TRACKING)
        .field("JITTER", &_Glintra_realVHS::JITTER)
        .field("GLITCH", &_Glintra_realVHS::GLITCH)
        .field("NOISE", &_Glintra_realVHS::NOISE)
        .field("Constrast", &_Glintra_realVHS::Constrast)
        .op("changeParam", &_Glintra_realVHS::changeParam);

    types.add<_Glintra_BrokenScreen>("_Glintra_BrokenScreen")
        .field("Fade", &_Glintra_BrokenScreen::Fade)
        .field("Shadow", &_Glintra_BrokenScreen::Shadow)
        .op("setFade", &_Glintra_BrokenScreen::setFade);

    types.add<_Glintra_Liquify>("_Glintra_Liquify")
        .field("_Alpha", &_Glintra_Liquify::_Alpha)
        .field("TurnToLiquid", &_Glintra_Liquify::TurnToLiquid)
        .op("setAlpha", &_Glintra_Liquify::setAlpha)
        .op("setTurnToLiquid", &_Glintra_Liquify::setTurnToLiquid);

    types.add<_Glintra_Heat>("_Glintra_Heat")
        .field("_Alpha", &_Glintra_Heat::_Alpha)
        .field("Heat", &_Glintra_Heat::Heat)
        .field("Speed", &_Glintra_Heat::Speed);

    types.add<_Glintra_BurningFX>("_Glintra_BurningFX");
}

}  // namespace story
