#include "sim_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tessera::sim {

SimWindow::SimWindow(const Scenario& scenario, const Assets& assets,
                     const std::string& journal_path)
    : assets_(assets),
      journal_(journal_path, [this] { return game_.snapshot(); }),
      game_(
          scenario,
          [this](int ms, std::function<void()> task) {
              QTimer::singleShot(ms, this, [this, task = std::move(task)] {
                  task();
                  after_change();
              });
          },
          [this](Json event) { journal_.record(std::move(event)); }),
      latency_ms_(scenario.input_latency_ms),
      resize_(scenario.resize) {
    setWindowTitle("tessera-game-sim");  // the game's title once the first frame is up
    setFixedSize(scenario.client_size);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SimWindow::run_due);
    clock_.start();
    journal_.record({{"type", "start"},
                     {"client_size", {scenario.client_size.width(), scenario.client_size.height()}},
                     {"screen", screen_name(game_.screen())}});
    journal_.flush();
}

std::string SimWindow::key_name(int qt_key, const QString& text) {
    switch (qt_key) {
        case Qt::Key_Right:
            return "right";
        case Qt::Key_Left:
            return "left";
        case Qt::Key_Up:
            return "up";
        case Qt::Key_Down:
            return "down";
        case Qt::Key_Escape:
            return "escape";
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return "enter";
        case Qt::Key_Space:
            return "space";
        default:
            break;
    }
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) {
        return QString("f%1").arg(qt_key - Qt::Key_F1 + 1).toStdString();
    }
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) ||
        (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)) {
        return std::string(1, char(std::tolower(qt_key)));
    }
    return text.toLower().toStdString();
}

void SimWindow::paintEvent(QPaintEvent*) {
    {
        QPainter painter(this);
        const QRect picture = picture_rect(size());
        if (picture.size() != size())
            painter.fillRect(rect(), Qt::black);
        painter.translate(picture.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), picture.size()));
        FramePainter(painter, picture.size(), assets_).paint(game_);
    }
    if (!titled_) {
        // Whoever finds the window by its title then finds a drawn one: the
        // title change goes to the X server after this frame's pixels.
        titled_ = true;
        QTimer::singleShot(0, this, [this] { setWindowTitle(GAME_TITLE); });
    }
}

void SimWindow::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat())
        return;
    const std::string name = key_name(event->key(), event->text());
    journal_.record({{"type", "key"}, {"key", name}});
    journal_.flush();
    if (name.empty())
        return;
    // The player resizes the window as the key arrives: the new size shows
    // at once, what the key does only after the input lag.
    if (resize_ && name == resize_->key && ++resize_presses_ == resize_->press) {
        setFixedSize(resize_->size);
        journal_.record(
            {{"type", "resize"}, {"client_size", {resize_->size.width(), resize_->size.height()}}});
        journal_.flush();
    }
    defer([this, name] { game_.key(name); });
}

void SimWindow::mouseMoveEvent(QMouseEvent* event) {
    const QRect picture = picture_rect(size());
    const QPointF ref = Scaler(picture.size()).to_ref(event->position() - picture.topLeft());
    defer([this, ref] { game_.pointer(ref); });
}

void SimWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF client = event->position();
    const QRect picture = picture_rect(size());
    const QPointF ref = Scaler(picture.size()).to_ref(client - picture.topLeft());
    journal_.record({{"type", "click"},
                     {"x", int(client.x())},
                     {"y", int(client.y())},
                     {"ref_x", int(ref.x())},
                     {"ref_y", int(ref.y())}});
    journal_.flush();
    defer([this, ref] { game_.click(ref); });
}

void SimWindow::defer(std::function<void()> action) {
    // One FIFO rather than a timer per input: equal delays must keep their order.
    pending_.push_back({clock_.elapsed() + latency_ms_, std::move(action)});
    if (!timer_.isActive())
        timer_.start(std::max<qint64>(0, pending_.front().due - clock_.elapsed()));
}

void SimWindow::run_due() {
    while (!pending_.empty() && pending_.front().due <= clock_.elapsed()) {
        auto action = std::move(pending_.front().action);
        pending_.pop_front();
        action();
    }
    after_change();
    if (!pending_.empty()) {
        timer_.start(std::max<qint64>(0, pending_.front().due - clock_.elapsed()));
    }
}

void SimWindow::after_change() {
    journal_.state_changed();
    journal_.flush();
    update();
}

}  // namespace tessera::sim
