#include "platform/key_releaser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace tessera::platform {
namespace {

using Clock = KeyReleaser::Clock;
using std::chrono::milliseconds;

// Each key is released no sooner than its hold allows, in the order held;
// the next key goes down only once the one before is up; and a key still
// held when its owner goes is released all the same.
TEST(KeyReleaserTest, EveryKeyIsHeldItsWholeHoldAndReleasedInOrder) {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<Clock::duration> held;
    const auto note = [&](const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    };
    {
        KeyReleaser release;
        for (const std::string key : {"right", "f", "3"}) {
            release.finish();
            note(key + " down");
            const Clock::time_point down = Clock::now();
            release.hold(
                [&, key, down] {
                    held.push_back(Clock::now() - down);
                    note(key + " up");
                },
                milliseconds(30));
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"right down", "right up", "f down", "f up",
                                                "3 down", "3 up"}));
    ASSERT_EQ(held.size(), 3u);
    for (const Clock::duration hold : held)
        EXPECT_GE(hold, milliseconds(30));
}

TEST(KeyReleaserTest, FinishWithNothingHeldReturnsAtOnce) {
    KeyReleaser release;
    release.finish();
    int released = 0;
    release.hold([&] { ++released; }, milliseconds(0));
    release.finish();
    EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace tessera::platform
