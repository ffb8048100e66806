#pragma once

#include <atomic>

#include "core/run/run_context.h"

namespace tessera::test {

// A running run context over a desktop, for tests that drive the automation
// pieces directly.
class TestRun {
  public:
    explicit TestRun(platform::Desktop& desktop, OCREngine* engine = nullptr)
        : context_(desktop, engine, running_) {}

    RunContext& context() { return context_; }
    std::atomic<bool>& running() { return running_; }

  private:
    std::atomic<bool> running_{true};
    RunContext context_;
};

}  // namespace tessera::test
