/*
 * Draws random numbers from one shared 64-bit Mersenne Twister, seeded from std::random_device
 * until seed() resets it, and gives the local calendar year unless an override is set.
 */
#include "engine/core/random.hpp"

#include <ctime>
#include <random>

namespace engine {
namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
std::optional<int> yearOverride;
}  // namespace

void Random::seed(uint64_t s) { generator().seed(s); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the - 1: range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(generator());
}

float Random::value() {
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return d(generator());
}

int currentYear() {
    if (yearOverride) return *yearOverride;
    std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local.tm_year + 1900;
}

void overrideCurrentYear(std::optional<int> year) { yearOverride = year; }

}  // namespace engine
