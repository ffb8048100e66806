#pragma once

#include <QDialog>
#include <QPointer>
#include <opencv2/core.hpp>
#include <vector>

#include "core/automation/repository_filter.h"
#include "core/icons/calibrated_icons.h"
#include "platform/desktop.h"

class QLabel;
class QPushButton;

namespace tessera {

class CalibrationThread;

// "校准图标": for each of `icons`, the shipped picture beside a cut of the
// player's own screen. "截取" counts down, captures the game window and cuts
// the icon; "保存" keeps the cut the player has looked at; "恢复默认" removes
// the saved cuts after a confirmation. Nothing is written before "保存".
class IconCalibrationDialog : public QDialog {
    Q_OBJECT
  public:
    IconCalibrationDialog(std::vector<CalibratedIcon> icons, platform::Desktop& desktop,
                          ScreenTextReader reader, double brightness_threshold,
                          QWidget* parent = nullptr);
    ~IconCalibrationDialog() override;

    // Seconds the player gets to switch to the game (tests use 0).
    void set_countdown(int seconds) { countdown_ = seconds; }
    QPushButton* capture_button(CalibratedIcon icon) const;
    QPushButton* save_button(CalibratedIcon icon) const;
    QPushButton* restore_button() const { return restore_button_; }
    QLabel* status_label() const { return status_; }
    // The picture shown beside the shipped one (the cut, or the saved one).
    QLabel* cut_view(CalibratedIcon icon) const;
    bool is_capturing() const;

  signals:
    // A shot has ended, with a cut to look at or with the reason it failed.
    void capture_finished();

  public slots:
    void reject() override;

  protected:
    // The modal confirmation, apart so that tests can play the player.
    virtual bool _confirm(const QString& title, const QString& text);

  private:
    struct Row {
        CalibratedIcon icon;
        QLabel* cut_view = nullptr;
        QLabel* cut_caption = nullptr;
        QLabel* in_use = nullptr;
        QPushButton* capture = nullptr;
        QPushButton* save = nullptr;
        cv::Mat pending;  // the last cut, not saved yet
    };

    QWidget* _build_row(Row& row);
    Row* _row(CalibratedIcon icon);
    const Row* _row(CalibratedIcon icon) const;
    void _capture(Row& row);
    void _on_countdown(int seconds_left);
    void _on_capture_finished();
    void _save(Row& row);
    void _restore_defaults();
    void _refresh();
    void _status(const QString& text, const QString& colour);

    std::vector<Row> rows_;
    platform::Desktop& desktop_;
    ScreenTextReader reader_;
    double brightness_threshold_;
    int countdown_;
    QPointer<CalibrationThread> thread_;
    QLabel* status_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

}  // namespace tessera
