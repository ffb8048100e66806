#pragma once

#include <atomic>

#include "core/run/game_session.h"
#include "core/run/run_context.h"

namespace tessera::test {

// A running run context over a desktop and a game session of it (not yet
// opened), for tests that drive the automation pieces directly.
class TestRun {
  public:
    explicit TestRun(platform::Desktop& desktop, OCREngine* engine = nullptr)
        : context_(desktop, engine, running_) {}

    RunContext& context() { return context_; }
    GameSession& session() { return session_; }
    std::atomic<bool>& running() { return running_; }

  private:
    std::atomic<bool> running_{true};
    RunContext context_;
    GameSession session_{context_};
};

}  // namespace tessera::test
