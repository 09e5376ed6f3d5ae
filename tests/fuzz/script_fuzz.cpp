// Fuzzes the headless script parser: any text is steps whose numbers keep to their limits, or an
// error naming the line it could not read.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "tests/fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const story::ParseResult r = story::parseScript(text);
    if (r.error) {
        FUZZ_CHECK(r.error->rfind("line ", 0) == 0);
    } else {
        for (const story::Step& s : r.steps) {
            FUZZ_CHECK(s.line >= 1);
            for (float n : s.numbers) FUZZ_CHECK(std::isfinite(n));
        }
    }
    std::vector<double> numbers;
    story::readNumberList(text, numbers);
    return 0;
}
