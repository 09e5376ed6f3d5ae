/*
 * Keeps a camera rain material supplied: writeInitial fills a new one, and advanceClock moves the
 * time on for drawn and undrawn frames alike. writeInitial can leave "_TimeX" out because
 * onRenderImage advances the clock, which writes it, before drawing.
 */
#include "game/effects/lumora_atmosphere_rain.hpp"

#include "engine/core/world.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/texture.hpp"

namespace story {

void Lumora_Atmosphere_Rain::writeInitial(engine::Material& m) const {
    engine::Texture* drops = engine::resource<engine::Texture>(kRainTexture);
    m.setTexture("Texture2", drops);
    m.setFloat("_DropTexture", drops ? 1 : 0);
    m.setFloat("_Value", 0);
    m.setFloat("_Value2", Intensity);
    m.setFloat("_Value3", DirectionX);
    // The shader takes the speed before the size.
    m.setFloat("_Value4", Speed);
    m.setFloat("_Value5", Size);
    m.setFloat("_Value6", Distortion);
    m.setVector("_ScreenResolution", screenResolution());
}

void Lumora_Atmosphere_Rain::setFade(float fade) {
    // With no material the value is dropped, as no field holds it.
    if (engine::Material* m = material.get()) m->setFloat("_Value", fade);
}

void Lumora_Atmosphere_Rain::advanceClock() {
    // Wraps only past 100: exactly 100 is kept.
    float t = TimeX + world().clock().deltaTime();
    // The excess is not carried over: 99.99 plus 0.02 gives 0, not 0.01.
    TimeX = t > 100 ? 0 : t;
    if (engine::Material* m = material.get()) m->setFloat("_TimeX", TimeX);
}

void Lumora_Atmosphere_Rain::onRenderImage(engine::RenderTexture& source,
                                           engine::RenderTexture* destination) {
    advanceClock();
    material.blit(source, destination);
}

}  // namespace story
