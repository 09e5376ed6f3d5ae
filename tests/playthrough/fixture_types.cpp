/*
 * Counts clicks and drags and answers each click with a routine that writes the label after a
 * delay; registration makes the fields and both operations reachable by name.
 */
#include "tests/playthrough/fixture_types.hpp"

namespace fixtures {

void Counter::click() {
    ++clicks;
    // Passing the count by value keeps each answer's own number when clicks overlap.
    engine::startRoutine(this, answer(clicks));
}

void Counter::drag(const engine::PointerEvent&) { ++drags; }

engine::Routine Counter::answer(int click) {
    co_await engine::wait(answerDelay);
    if (label) label->text = "answered " + std::to_string(click);
}

void registerFixtureTypes(engine::TypeRegistry& types) {
    types.add<Counter>("Counter")
        .field("label", &Counter::label)
        .field("answerDelay", &Counter::answerDelay)
        .field("clicks", &Counter::clicks)
        .field("drags", &Counter::drags)
        .op("click", &Counter::click)
        .op("drag", &Counter::drag);
}

}  // namespace fixtures
