#include "ui/components/run_status_strip.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace tessera {
namespace {

struct Look {
    const char* text;
    const char* colour;
    const char* background;
};

Look look_of(RunStatusStrip::State state, const RunOutcome& outcome) {
    switch (state) {
        case RunStatusStrip::State::WAITING:
            return {"等待中", "#606060", "#eeeeee"};
        case RunStatusStrip::State::RUNNING:
            return {"运行中", "#0b6e2d", "#dff6dd"};
        case RunStatusStrip::State::PAUSED:
            return {"已暂停：游戏不在前台", "#8a5300", "#fff4ce"};
        case RunStatusStrip::State::STOPPING:
            return {"正在停止", "#8a5300", "#fff4ce"};
        case RunStatusStrip::State::ENDED:
            break;
    }
    if (outcome.failed())
        return {"已结束：失败", "#a4262c", "#fde7e9"};
    if (outcome.stopped())
        return {"已结束：已停止", "#606060", "#eeeeee"};
    return {"已结束：完成", "#0b6e2d", "#dff6dd"};
}

}  // namespace

QString format_duration(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

RunStatusStrip::RunStatusStrip(QWidget* parent)
    : CardWidget(parent),
      state_label_(new QLabel(this)),
      progress_label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      time_label_(new QLabel(this)),
      counters_label_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    state_label_->setAlignment(Qt::AlignCenter);
    row->addWidget(state_label_);
    row->addWidget(progress_label_);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    bar_->setMinimumWidth(60);
    bar_->setStyleSheet(
        QStringLiteral("QProgressBar { background: #e8e8e8; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: #0066cc; border-radius: 4px; }"));
    row->addWidget(bar_, 1);
    row->addWidget(time_label_);
    counters_label_->setStyleSheet(QStringLiteral("color: #606060;"));
    row->addWidget(counters_label_);
    row->addStretch(0);

    // The clock moves on its own; the run reports only at its steps.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &RunStatusStrip::_show_time);
    _set_state(State::WAITING);
    set_progress({}, 0, 0);
    _show_time();
}

void RunStatusStrip::run_started() {
    outcome_ = {};
    counters_label_->clear();
    set_progress(QStringLiteral("准备中…"), 0, 0);
    clock_.start();
    tick_.start();
    _set_state(State::RUNNING);
    _show_time();
}

void RunStatusStrip::set_progress(const QString& what, int done, int total) {
    done_ = done;
    total_ = total > 0 ? total : 0;
    if (what.isEmpty()) {
        progress_label_->clear();
    } else if (total_ > 0) {
        progress_label_->setText(QStringLiteral("%1 %2 / %3").arg(what).arg(done_).arg(total_));
    } else if (done_ > 0) {
        progress_label_->setText(QStringLiteral("%1 %2").arg(what).arg(done_));
    } else {
        progress_label_->setText(what);
    }
    bar_->setVisible(total_ > 0);
    bar_->setRange(0, std::max(total_, 1));
    bar_->setValue(std::min(done_, total_));
    _show_time();
}

void RunStatusStrip::set_paused(bool paused) {
    // A stop asked for or a run over outranks what the run says of the game.
    if (state_ == State::RUNNING || state_ == State::PAUSED)
        _set_state(paused ? State::PAUSED : State::RUNNING);
}

void RunStatusStrip::set_counters(const QString& text) {
    counters_label_->setText(text);
}

void RunStatusStrip::stop_requested() {
    if (state_ == State::RUNNING || state_ == State::PAUSED)
        _set_state(State::STOPPING);
}

void RunStatusStrip::run_ended(const RunOutcome& outcome) {
    outcome_ = outcome;
    ended_after_ms_ = clock_.isValid() ? clock_.elapsed() : 0;
    tick_.stop();
    _set_state(State::ENDED);
    _show_time();
}

QString RunStatusStrip::state_text() const {
    const QString text = QString::fromUtf8(look_of(state_, outcome_).text);
    if (state_ == State::ENDED && outcome_.failed() && !outcome_.reason.empty())
        return text + QStringLiteral("（%1）").arg(QString::fromStdString(outcome_.reason));
    return text;
}

QString RunStatusStrip::progress_text() const {
    return progress_label_->text();
}

QString RunStatusStrip::time_text() const {
    return time_label_->text();
}

void RunStatusStrip::_set_state(State state) {
    const bool changed = state != state_;
    state_ = state;
    const Look look = look_of(state_, outcome_);
    state_label_->setText(state_text());
    state_label_->setToolTip(state_text());
    state_label_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px;"
                       " padding: 3px 10px; font-weight: bold; }")
            .arg(QString::fromLatin1(look.colour), QString::fromLatin1(look.background)));
    if (changed)
        emit state_changed(state_);
}

void RunStatusStrip::_show_time() {
    if (state_ == State::WAITING) {
        time_label_->clear();
        return;
    }
    const qint64 elapsed_ms = state_ == State::ENDED ? ended_after_ms_ : clock_.elapsed();
    QString text = QStringLiteral("用时 %1").arg(format_duration(elapsed_ms / 1000));
    // The pace so far, once a relic was done and the whole is known.
    if (state_ != State::ENDED && total_ > 0 && done_ > 0 && done_ < total_) {
        const qint64 left_ms = elapsed_ms * (total_ - done_) / done_;
        text += QStringLiteral(" · 剩余约 %1").arg(format_duration((left_ms + 999) / 1000));
    }
    time_label_->setText(text);
}

}  // namespace tessera
