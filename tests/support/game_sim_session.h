#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/xvfb_session.h"

namespace tessera::test {

// The game simulator (tools/game-sim) running on an XSession, for
// end-to-end tests: it writes the scenario, starts the program, waits for its
// window and reads its journal. Stopped by the destructor.
class GameSimSession {
  public:
    using Json = nlohmann::ordered_json;

    explicit GameSimSession(const XSession& x);

    // Starts the simulator on a scenario given as JSON text and waits for its
    // window. False when it does not come up; error() says why.
    bool start(const std::string& scenario_json, const QStringList& extra_args = {});
    const std::string& error() const { return error_; }
    const XWindowInfo& window() const { return window_; }
    // Where the scenario lives; a relative save_file is resolved against it.
    std::string directory() const { return dir_.path().toStdString(); }
    std::string journal_path() const;

    // The journal as it is now; an empty object before the first write.
    Json journal() const;
    // Polls the journal until `done` holds for it; absent after the timeout.
    std::optional<Json> wait_for(const std::function<bool(const Json&)>& done,
                                 int timeout_ms = 5000) const;
    // Number of journal events of one type.
    static int count(const Json& journal, const std::string& type);

    void stop() { process_.stop(); }
    XChildProcess& process() { return process_; }
    static QString executable();

  private:
    const XSession& x_;
    QTemporaryDir dir_;
    XChildProcess process_;
    XWindowInfo window_;
    std::string error_;
};

}  // namespace tessera::test
