#pragma once

#include <QElapsedTimer>
#include <functional>
#include <string>

#include "scenario.h"

namespace tessera::sim {

// The record tests assert on: every input and every change, with time stamps,
// plus the current state. The file is replaced atomically on each flush, so a
// reader never sees half of it.
class Journal {
  public:
    using Snapshot = std::function<Json()>;

    // An empty path keeps the journal in memory only.
    Journal(std::string path, Snapshot snapshot);

    // Adds "t_ms" (since start) and "time" (local, ISO 8601) to the event.
    void record(Json event);
    // The state changed without an event of its own (a cursor move).
    void state_changed() { dirty_ = true; }
    // Writes the file when something changed since the last flush.
    void flush();
    const Json& events() const { return events_; }
    const std::string& error() const { return error_; }

  private:
    std::string path_;
    Snapshot snapshot_;
    QElapsedTimer clock_;
    Json events_ = Json::array();
    bool dirty_ = true;
    std::string error_;
};

}  // namespace tessera::sim
