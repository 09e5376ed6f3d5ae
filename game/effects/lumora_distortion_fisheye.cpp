/*
 * Stores the lens strength and passes it to the material if there is one; otherwise writeInitial
 * picks the stored value up later.
 */
#include "game/effects/lumora_distortion_fisheye.hpp"

namespace story {

void Lumora_Distortion_FishEye::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Distortion", Distortion);
    m.setVector("_ScreenResolution", screenResolution());
}

void Lumora_Distortion_FishEye::setDistort(float distort) {
    Distortion = distort;
    if (engine::Material* m = material.get()) m->setFloat("_Distortion", distort);
}

}  // namespace story
