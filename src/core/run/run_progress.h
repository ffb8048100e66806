#pragma once

#include <functional>

namespace tessera {

// Where a run stands, reported by the run as it goes, for a page to show.
struct RunProgress {
    int done = 0;         // relics handled so far
    int total = 0;        // relics the run means to handle; 0 while not known
    bool paused = false;  // keys held back until the game is in front again
};

using ProgressCallback = std::function<void(const RunProgress& progress)>;

}  // namespace tessera
