#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>

#include "game.h"
#include "journal.h"
#include "paint.h"

namespace tessera::sim {

// The game's one top-level window. Input is journalled when it arrives and
// reaches the game after the scenario's latency, in arrival order, as a real
// game shows the effect of a key a few frames later.
class SimWindow : public QWidget {
    Q_OBJECT
  public:
    SimWindow(const Scenario& scenario, const Assets& assets, const std::string& journal_path);

    Game& game() { return game_; }
    Journal& journal() { return journal_; }
    // Qt key to the bot's key name ("right", "f1", "3"); empty when unknown.
    static std::string key_name(int qt_key, const QString& text);
    static constexpr const char* GAME_TITLE = "ELDEN RING NIGHTREIGN";

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void defer(std::function<void()> action);
    void run_due();
    void after_change();

    const Assets& assets_;
    Journal journal_;
    Game game_;
    int latency_ms_;
    std::optional<ScenarioResize> resize_;
    int resize_presses_ = 0;
    struct Pending {
        qint64 due;
        std::function<void()> action;
    };
    std::deque<Pending> pending_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool titled_ = false;
};

}  // namespace tessera::sim
