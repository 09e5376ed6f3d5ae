// A component that only the fixture scenes use: it counts clicks and drags and
// answers each click with a routine, so a script can watch all three at work.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/data/registry.hpp"
#include "engine/input/input_types.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/text_label.hpp"
#include "engine/script/routine.hpp"

namespace fixtures {

class Counter : public engine::Component {
public:
    engine::Ref<engine::TextLabel> label;
    float answerDelay = 0.5f;
    int clicks = 0;
    int drags = 0;

    void click();
    void drag(const engine::PointerEvent& e);

private:
    engine::Routine answer(int click);
};

void registerFixtureTypes(engine::TypeRegistry& types);

}  // namespace fixtures
