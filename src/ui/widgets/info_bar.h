#pragma once

#include <QFrame>

class QLabel;

namespace tessera {

// Bars sit in the bottom-right corner of their page, over its content, so
// they never hide the page's title or toolbar.
enum class InfoBarPosition { BOTTOM_RIGHT };

struct InfoBarOptions {
    Qt::Orientation orient = Qt::Horizontal;
    bool closable = true;
    InfoBarPosition position = InfoBarPosition::BOTTOM_RIGHT;
    int duration_ms = 3000;  // negative: stays until closed
};

// A short notice laid over the bottom-right corner of its parent page: an
// icon in the kind's colour, a bold title and a text. It closes itself after
// its duration; bars shown while another is up stack above it.
class InfoBar : public QFrame {
    Q_OBJECT
  public:
    enum class Kind { SUCCESS, WARNING, ERROR };

    static InfoBar* success(const QString& title, const QString& content, QWidget* parent,
                            const InfoBarOptions& options = {});
    static InfoBar* warning(const QString& title, const QString& content, QWidget* parent,
                            const InfoBarOptions& options = {});
    static InfoBar* error(const QString& title, const QString& content, QWidget* parent,
                          const InfoBarOptions& options = {});

    InfoBar(Kind kind, const QString& title, const QString& content, QWidget* parent,
            const InfoBarOptions& options);

    Kind kind() const { return kind_; }
    QString title() const { return title_; }
    QString content() const { return content_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    static InfoBar* _show(Kind kind, const QString& title, const QString& content, QWidget* parent,
                          const InfoBarOptions& options);
    void _place();
    QColor _colour() const;

    Kind kind_;
    QString title_;
    QString content_;
};

}  // namespace tessera
