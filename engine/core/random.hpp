// The random source and the device's calendar. Both can be fixed for tests:
// the random source by a seed, the year by an override.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

class Random {
public:
    static void seed(uint64_t s);
    /// A uniformly drawn integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// A uniformly drawn float in [0, 1).
    static float value();
};

/// The current year from the device clock, unless a test fixed it.
int currentYear();
void overrideCurrentYear(std::optional<int> year);

}  // namespace engine
