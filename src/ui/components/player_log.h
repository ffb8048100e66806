#pragma once

#include <QString>
#include <optional>

namespace tessera {

// What the player's log shows of a run's line. The runs log for developers
// too, and their lines go unchanged to the console and tessera-run; the view
// leaves out what only a developer reads: detail-level lines, timing lines and
// notes, "=====" banners and the similarity of each affix, and it says the
// qualification's reason codes ("insufficient_matches") in words. Absent: the
// whole line is a developer's.
std::optional<QString> player_log_text(const QString& message, const QString& level);

}  // namespace tessera
