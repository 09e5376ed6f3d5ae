// What the chapter list has shown open in this run of the story, so that a chapter opened since
// is greeted once. A world service: it lasts as long as the world, through every scene load, and
// is never saved, so a new run greets nothing until a chapter opens in it.
#pragma once

#include "engine/core/world.hpp"

namespace story {

class OpenedChapters : public engine::WorldService {
public:
    explicit OpenedChapters(engine::World&) {}

    /// The list is being shown with chapters 1 to `unlocked` open. Returns the chapter that
    /// opened since it was last shown in this run, or 0: the first showing of a run has nothing
    /// new, and a chapter is new at one showing only.
    int show(int unlocked);

private:
    int shown_ = 0;  // 0 until the list is first shown
};

}  // namespace story
