#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace tessera::platform {
namespace {

TEST(Utf8Test, InvalidSequencesBecomeReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"NIGHTREIGN 遗物", "NIGHTREIGN 遗物"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // 4-byte sequence kept
        {"a\xFF"
         "b",
         "a" + R + "b"},
        {"\xC0\xAF", R + R},                  // overlong '/'
        {"\xED\xA0\x80", R + R + R},          // UTF-16 surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"abc\xE9\x81", "abc" + R + R},       // cut short at the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanitize_utf8(c.in), c.out) << c.in;
    }
    EXPECT_EQ(latin1_to_utf8("Caf\xE9"), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace tessera::platform
