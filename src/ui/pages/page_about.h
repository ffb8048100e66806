#pragma once

#include <QTimer>
#include <QWidget>

namespace tessera {

// The "关于" page: name, description, version, project link, the log folder,
// disclaimer. Quick presses on the version card unlock developer mode once
// per run.
class AboutPage : public QWidget {
    Q_OBJECT
  public:
    static constexpr int UNLOCK_COUNT = 5;
    static constexpr int CLICK_RESET_MS = 2000;
    static constexpr char PROJECT_URL[] = "https://github.com/tessera-bot/tessera-bot";

    explicit AboutPage(QWidget* parent = nullptr);

    int click_count() const { return click_count_; }
    bool is_developer_mode() const { return developer_mode_; }
    QWidget* version_card() const { return version_card_; }
    QTimer& click_timer() { return click_timer_; }

  signals:
    void developer_mode_activated();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _on_version_pressed();
    // Opens data/logs in the file manager, made first when missing.
    void _open_log_folder();
    void _reset_click_count();

    int click_count_ = 0;
    bool developer_mode_ = false;
    QTimer click_timer_;
    QWidget* version_card_ = nullptr;
};

}  // namespace tessera
