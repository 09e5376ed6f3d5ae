// A component that runs a function in its update at one chosen frame, so a test can start
// tweens and routines from inside the frame's behaviour step.
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace testsupport {

class AtFrame : public engine::Component {
public:
    AtFrame(long frame, std::function<void()> f) : frame_(frame), f_(std::move(f)) {}

protected:
    void update() override {
        if (world().clock().frameCount() == frame_) f_();
    }

private:
    long frame_;
    std::function<void()> f_;
};

}  // namespace testsupport
