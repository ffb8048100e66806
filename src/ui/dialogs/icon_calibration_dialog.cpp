#include "ui/dialogs/icon_calibration_dialog.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "core/calibration/icon_calibrator.h"
#include "core/utils/paths.h"
#include "ui/dialogs/calibration_thread.h"
#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/message_box.h"

namespace tessera {
namespace {

const QString FAMILY = QStringLiteral("Segoe UI");
constexpr int VIEW_SIDE = 112;
constexpr int PICTURE_SIDE = 104;

const QString INFO_COLOUR = QStringLiteral("#555555");
const QString ERROR_COLOUR = QStringLiteral("#c42b1c");
const QString SUCCESS_COLOUR = QStringLiteral("#0f7b0f");

QString name_of(CalibratedIcon icon) {
    return QString::fromUtf8(icon_info(icon).display_name);
}

QString hint_of(CalibratedIcon icon) {
    switch (icon) {
        case CalibratedIcon::CUP:
            return QStringLiteral("在遗物仪式画面把光标停在一件已装备的遗物上");
        case CalibratedIcon::BOOKMARK:
            return QStringLiteral("在遗物仪式画面把光标停在一件已收藏的遗物上");
        case CalibratedIcon::RELIC_GOODS:
            break;
    }
    return QStringLiteral("在商人界面把商品列表滚动到遗物，让遗物图标位于列表左下角");
}

QImage to_qimage(const cv::Mat& bgr) {
    return QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888).copy();
}

// Small icons are enlarged by a whole factor without smoothing, so the
// player sees the pixels that will be matched; larger ones are fitted.
QPixmap enlarged(const QImage& image) {
    const int factor = PICTURE_SIDE / std::max(image.width(), image.height());
    if (factor >= 2) {
        return QPixmap::fromImage(
            image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return QPixmap::fromImage(
        image.scaled(PICTURE_SIDE, PICTURE_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// A dark square like the game's tiles, so that light icons stand out.
QLabel* picture_view() {
    auto* view = new QLabel;
    view->setFixedSize(VIEW_SIDE, VIEW_SIDE);
    view->setAlignment(Qt::AlignCenter);
    view->setStyleSheet(QStringLiteral(
        "background: #2b2724; color: #a09a90; border-radius: 6px; font-family: 'Segoe UI';"));
    return view;
}

void show_picture(QLabel* view, const QImage& image, const QString& missing) {
    if (image.isNull()) {
        view->setPixmap(QPixmap());
        view->setText(missing);
    } else {
        view->setText({});
        view->setPixmap(enlarged(image));
    }
}

QLabel* caption(const QString& text) {
    QLabel* label = make_label(text, 8, false, FAMILY);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #666666;"));
    return label;
}

}  // namespace

IconCalibrationDialog::IconCalibrationDialog(std::vector<CalibratedIcon> icons,
                                             platform::Desktop& desktop, ScreenTextReader reader,
                                             double brightness_threshold, QWidget* parent)
    : QDialog(parent),
      desktop_(desktop),
      reader_(std::move(reader)),
      brightness_threshold_(brightness_threshold),
      countdown_(IconCalibrator::COUNTDOWN_SECONDS) {
    setWindowTitle(QStringLiteral("校准图标"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedWidth(560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(make_label(QStringLiteral("校准图标"), 16, true, FAMILY));
    QLabel* about = make_label(
        QStringLiteral("游戏里的图标与程序自带的不一样时，状态会被认错。按下「截取」后，请在 %1 "
                       "秒内切换到游戏窗口，程序从游戏画面上截下图标（不会按任何键）。"
                       "与左边的默认图标对照无误后再「保存」。")
            .arg(countdown_),
        9, false, FAMILY);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("color: #555555;"));
    layout->addWidget(about);

    rows_.reserve(icons.size());
    for (const CalibratedIcon icon : icons)
        rows_.push_back(Row{icon, nullptr, nullptr, nullptr, nullptr, nullptr, {}});
    for (Row& row : rows_)
        layout->addWidget(_build_row(row));

    status_ = make_label({}, 9, false, FAMILY);
    status_->setWordWrap(true);
    status_->setMinimumHeight(36);
    layout->addWidget(status_);

    restore_button_ = new PushButton(QStringLiteral("恢复默认"));
    restore_button_->setToolTip(QStringLiteral("删除保存的校准图标，改回使用程序自带的图标"));
    close_button_ = new PushButton(QStringLiteral("关闭"));
    close_button_->setFixedWidth(100);
    connect(restore_button_, &QPushButton::clicked, this,
            &IconCalibrationDialog::_restore_defaults);
    connect(close_button_, &QPushButton::clicked, this, &IconCalibrationDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(restore_button_);
    bottom->addStretch(1);
    bottom->addWidget(close_button_);
    layout->addLayout(bottom);
    _refresh();
}

IconCalibrationDialog::~IconCalibrationDialog() {
    if (thread_) {
        thread_->cancel();
        thread_->wait();
    }
}

QWidget* IconCalibrationDialog::_build_row(Row& row) {
    QVBoxLayout* column = nullptr;
    CardWidget* card = make_card(column, 16, 12, 8);
    column->addWidget(make_label(name_of(row.icon), 11, true, FAMILY));
    QLabel* hint = make_label(hint_of(row.icon), 9, false, FAMILY);
    hint->setStyleSheet(QStringLiteral("color: #555555;"));
    column->addWidget(hint);

    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(16);
    auto* shipped_column = new QVBoxLayout;
    QLabel* shipped = picture_view();
    show_picture(
        shipped,
        QImage(QString::fromStdString(get_resource_path(icon_info(row.icon).shipped_file))),
        QStringLiteral("缺失"));
    shipped_column->addWidget(shipped);
    shipped_column->addWidget(caption(QStringLiteral("默认图标")));
    auto* cut_column = new QVBoxLayout;
    row.cut_view = picture_view();
    row.cut_caption = caption({});
    cut_column->addWidget(row.cut_view);
    cut_column->addWidget(row.cut_caption);
    pictures->addLayout(shipped_column);
    pictures->addLayout(cut_column);
    pictures->addStretch(1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    row.capture = new PushButton(QStringLiteral("截取"));
    row.save = new PrimaryPushButton(QStringLiteral("保存"));
    for (QPushButton* button : {row.capture, row.save}) {
        button->setFixedSize(96, 32);
        buttons->addWidget(button);
    }
    row.in_use = make_label({}, 8, false, FAMILY);
    row.in_use->setStyleSheet(QStringLiteral("color: #666666;"));
    buttons->addWidget(row.in_use);
    buttons->addStretch(1);
    pictures->addLayout(buttons);
    column->addLayout(pictures);

    const CalibratedIcon icon = row.icon;
    connect(row.capture, &QPushButton::clicked, this, [this, icon] { _capture(*_row(icon)); });
    connect(row.save, &QPushButton::clicked, this, [this, icon] { _save(*_row(icon)); });
    return card;
}

IconCalibrationDialog::Row* IconCalibrationDialog::_row(CalibratedIcon icon) {
    for (Row& row : rows_) {
        if (row.icon == icon)
            return &row;
    }
    return nullptr;
}

const IconCalibrationDialog::Row* IconCalibrationDialog::_row(CalibratedIcon icon) const {
    return const_cast<IconCalibrationDialog*>(this)->_row(icon);
}

bool IconCalibrationDialog::is_capturing() const {
    return thread_ != nullptr;
}

QPushButton* IconCalibrationDialog::capture_button(CalibratedIcon icon) const {
    const Row* row = _row(icon);
    return row ? row->capture : nullptr;
}

QPushButton* IconCalibrationDialog::save_button(CalibratedIcon icon) const {
    const Row* row = _row(icon);
    return row ? row->save : nullptr;
}

QLabel* IconCalibrationDialog::cut_view(CalibratedIcon icon) const {
    const Row* row = _row(icon);
    return row ? row->cut_view : nullptr;
}

// The row's button cancels its own countdown; the others wait for it.
void IconCalibrationDialog::_capture(Row& row) {
    if (thread_) {
        if (thread_->icon() == row.icon)
            thread_->cancel();
        return;
    }
    thread_ = new CalibrationThread(
        std::make_unique<IconCalibrator>(desktop_, reader_, brightness_threshold_), row.icon,
        countdown_, this);
    connect(thread_, &CalibrationThread::countdown_signal, this,
            &IconCalibrationDialog::_on_countdown);
    connect(thread_, &CalibrationThread::finished_signal, this,
            &IconCalibrationDialog::_on_capture_finished);
    _status(QStringLiteral("正在截取%1...").arg(name_of(row.icon)), INFO_COLOUR);
    _refresh();
    thread_->start();
}

void IconCalibrationDialog::_on_countdown(int seconds_left) {
    _status(QStringLiteral("%1 秒后截图，请切换到游戏窗口...").arg(seconds_left), INFO_COLOUR);
}

void IconCalibrationDialog::_on_capture_finished() {
    if (!thread_)
        return;
    thread_->wait();
    const IconCut cut = thread_->result();
    Row* row = _row(thread_->icon());
    thread_->deleteLater();
    thread_ = nullptr;
    if (cut) {
        row->pending = *cut;
        _status(QStringLiteral("已截取%1。请与默认图标对照，确认截到的是图标后点击「保存」。")
                    .arg(name_of(row->icon)),
                INFO_COLOUR);
    } else {
        _status(QString::fromStdString(cut.error()), ERROR_COLOUR);
    }
    _refresh();
    emit capture_finished();
}

void IconCalibrationDialog::_save(Row& row) {
    if (row.pending.empty())
        return;
    if (const Result<void> saved = save_calibrated_icon(row.icon, row.pending); !saved) {
        _status(QStringLiteral("保存失败: %1").arg(QString::fromStdString(saved.error())),
                ERROR_COLOUR);
        return;
    }
    row.pending.release();
    _status(QStringLiteral("已保存%1，从下一次运行起使用。").arg(name_of(row.icon)),
            SUCCESS_COLOUR);
    _refresh();
}

void IconCalibrationDialog::_restore_defaults() {
    QStringList names;
    std::vector<CalibratedIcon> icons;
    for (const Row& row : rows_) {
        if (has_calibrated_icon(row.icon)) {
            names << name_of(row.icon);
            icons.push_back(row.icon);
        }
    }
    if (icons.empty())
        return;
    if (!_confirm(QStringLiteral("恢复默认图标"),
                  QStringLiteral("确定要删除%1的校准图标，恢复使用程序自带的图标吗？")
                      .arg(names.join(QStringLiteral("、")))))
        return;
    if (const Result<void> removed = remove_calibrated_icons(icons); !removed) {
        _status(QStringLiteral("恢复默认失败: %1").arg(QString::fromStdString(removed.error())),
                ERROR_COLOUR);
    } else {
        _status(QStringLiteral("已恢复默认图标，从下一次运行起使用。"), SUCCESS_COLOUR);
    }
    _refresh();
}

// Buttons and pictures follow the files and the shot under way.
void IconCalibrationDialog::_refresh() {
    bool any_saved = false;
    for (Row& row : rows_) {
        const bool saved = has_calibrated_icon(row.icon);
        any_saved |= saved;
        if (!row.pending.empty()) {
            show_picture(row.cut_view, to_qimage(row.pending), {});
            row.cut_caption->setText(QStringLiteral("截取结果（未保存）"));
        } else if (saved) {
            show_picture(row.cut_view,
                         QImage(QString::fromStdString(calibrated_icon_path(row.icon))),
                         QStringLiteral("无法读取"));
            row.cut_caption->setText(QStringLiteral("已保存的校准图标"));
        } else {
            show_picture(row.cut_view, {}, QStringLiteral("未校准"));
            row.cut_caption->setText(QStringLiteral("校准图标"));
        }
        row.in_use->setText(saved ? QStringLiteral("当前使用：校准图标")
                                  : QStringLiteral("当前使用：默认图标"));
        const bool own_shot = thread_ && thread_->icon() == row.icon;
        row.capture->setText(own_shot ? QStringLiteral("取消") : QStringLiteral("截取"));
        row.capture->setEnabled(!thread_ || own_shot);
        row.save->setEnabled(!thread_ && !row.pending.empty());
    }
    restore_button_->setEnabled(!thread_ && any_saved);
}

void IconCalibrationDialog::_status(const QString& text, const QString& colour) {
    status_->setText(text);
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

bool IconCalibrationDialog::_confirm(const QString& title, const QString& text) {
    return confirm(title, text, this);
}

// Closing during a countdown ends it first (within 0.1 s).
void IconCalibrationDialog::reject() {
    if (thread_) {
        thread_->cancel();
        thread_->wait();
    }
    QDialog::reject();
}

}  // namespace tessera
