#pragma once

#include <string>

namespace tessera {

// How a run ended. A stop by the player and a failure both end the run early,
// but only a finished run may be reported as done.
struct RunOutcome {
    enum class Kind { FINISHED, STOPPED, FAILED };
    Kind kind = Kind::FINISHED;
    std::string reason;  // what failed; empty otherwise

    bool finished() const { return kind == Kind::FINISHED; }
    bool stopped() const { return kind == Kind::STOPPED; }
    bool failed() const { return kind == Kind::FAILED; }
    // "finished", "stopped" or "failed", for machine-read output.
    const char* name() const {
        switch (kind) {
            case Kind::STOPPED: return "stopped";
            case Kind::FAILED: return "failed";
            default: return "finished";
        }
    }
};

}  // namespace tessera
