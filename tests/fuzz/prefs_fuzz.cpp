// Fuzzes the preferences store's reading of its file's text: any text is either values, which
// read back the same once written out again, or damage with a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_store.hpp"
#include "tests/fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto values = engine::PrefsStore::decode(text, &why);
    if (!values) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    const auto again = engine::PrefsStore::decode(engine::PrefsStore::encode(*values));
    FUZZ_CHECK(again && *again == *values);
    return 0;
}
