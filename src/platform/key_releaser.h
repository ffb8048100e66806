#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tessera::platform {

// Releases a held key on time from a thread of its own, so that the caller
// goes on (captures the screen, reads the relic) while the game sees the key
// held for the whole hold. One key is held at a time: holding the next one,
// or finish(), first waits out the hold of the one before and releases it,
// so keys keep their order and no hold is cut short.
class KeyReleaser {
  public:
    using Clock = std::chrono::steady_clock;

    KeyReleaser();
    // Releases the key still held, at its time.
    ~KeyReleaser();
    KeyReleaser(const KeyReleaser&) = delete;
    KeyReleaser& operator=(const KeyReleaser&) = delete;

    // A key went down: `release` runs once `hold` has passed. The release of
    // the key before must have been finished (finish()).
    void hold(std::function<void()> release, Clock::duration hold);
    // Waits until the held key's time is up and releases it; at once when
    // none is held.
    void finish();

  private:
    void _loop();
    void _release_locked();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> release_;
    Clock::time_point due_;
    bool quit_ = false;
    std::thread thread_;  // last: it starts once everything above is there
};

}  // namespace tessera::platform
