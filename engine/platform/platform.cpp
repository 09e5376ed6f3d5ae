#include "engine/platform/platform.hpp"

#include <chrono>
#include <thread>

namespace engine {
namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double FramePacer::wait(int fps) {
    double period = 1.0 / (fps > 0 ? fps : 60);
    double t = now();
    if (deadline_ < 0) {
        last_ = t;
        deadline_ = t + period;
        return period;
    }
    if (t < deadline_) {
        std::this_thread::sleep_for(std::chrono::duration<double>(deadline_ - t));
        t = now();
    }
    // After a stall (a slow frame, a suspended window) start afresh instead of rushing to catch up.
    deadline_ = t > deadline_ + period ? t + period : deadline_ + period;
    double elapsed = t - last_;
    last_ = t;
    return elapsed;
}

void runFrameLoop(Platform& platform, PlatformEvents& events, const FrameClock& clock,
                  const std::function<void(double seconds)>& frame) {
    FramePacer pacer;
    for (;;) {
        // Wait first, so the events a frame sees are as fresh as they can be.
        double seconds = pacer.wait(clock.targetFrameRate());
        if (!platform.pollEvents(events)) break;
        frame(seconds);
        platform.present();
    }
}

}  // namespace engine
