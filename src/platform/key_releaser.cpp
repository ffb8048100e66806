#include "platform/key_releaser.h"

#include <utility>

namespace tessera::platform {

KeyReleaser::KeyReleaser() : thread_([this] { _loop(); }) {}

KeyReleaser::~KeyReleaser() {
    finish();
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void KeyReleaser::hold(std::function<void()> release, Clock::duration hold) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !release_; });
        release_ = std::move(release);
        due_ = Clock::now() + hold;
    }
    changed_.notify_all();
}

void KeyReleaser::finish() {
    std::unique_lock lock(mutex_);
    while (release_) {
        if (Clock::now() >= due_)
            _release_locked();
        else
            changed_.wait_until(lock, due_);
    }
}

void KeyReleaser::_loop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!release_)
            changed_.wait(lock);
        else if (Clock::now() >= due_)
            _release_locked();
        else
            changed_.wait_until(lock, due_);
    }
}

// Under the lock, so that whoever waits for the key sees it released only
// once its release has gone out.
void KeyReleaser::_release_locked() {
    const std::function<void()> release = std::move(release_);
    release_ = nullptr;
    release();
    changed_.notify_all();
}

}  // namespace tessera::platform
