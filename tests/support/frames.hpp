// Frame counts on the story's virtual clock, for tests that count frames.
#pragma once

#include <algorithm>
#include <cmath>

namespace testsupport {

/// The story's target frame rate.
inline constexpr int kFps = 30;

/// Frames that `co_await wait(s)` takes on the 30 fps clock: the first frame at least s later.
inline int framesFor(double s) { return std::max(1, static_cast<int>(std::ceil(s * kFps - 1e-3))); }

}  // namespace testsupport
