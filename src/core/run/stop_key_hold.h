#pragma once

#include <functional>
#include <string>

#include "core/run/run_context.h"
#include "platform/stop_key.h"

namespace tessera {

// Grabs the stop key for a run and says so in the run's log: which key stops
// the run, or, when it cannot be had, that only the stop button does.
void announce_stop_key(platform::StopKey& stop_key, const std::string& key,
                       std::function<void()> on_press, const LogCallback& log);

}  // namespace tessera
