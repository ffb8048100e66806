#include "ui/dialogs/preview_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <opencv2/imgproc.hpp>

#include "core/relic_detector/relic_states.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "core/utils/atomic_file.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/info_bar.h"

namespace tessera {
namespace {

enum Column { PLACE, STATE, AFFIXES, REASON, PICTURE };

constexpr std::array<PreviewGroup, 4> GROUPS = {PreviewGroup::SELL, PreviewGroup::FAVOURITE,
                                                PreviewGroup::KEEP, PreviewGroup::SKIP};
constexpr int ENTRY_ROLE = Qt::UserRole + 1;
const QSize PICTURE_SIZE(240, 72);

QString state_text(RelicState state) {
    return QString::fromStdString(relic_state_name(state));
}

QString affix_text(const std::vector<AffixRecord>& affixes) {
    QStringList lines;
    for (const AffixRecord& affix : affixes) {
        lines << (affix.is_positive ? QString() : QStringLiteral("[负面] ")) +
                     QString::fromStdString(affix.cleaned_text);
    }
    return lines.join('\n');
}

QPixmap picture_of(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3)
        return {};
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    const QImage image(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888);
    return QPixmap::fromImage(image.copy())
        .scaled(PICTURE_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A relic the run would change can be unticked, and so kept this time.
bool tickable(const PreviewEntry& entry) {
    return entry.group == PreviewGroup::SELL || entry.group == PreviewGroup::FAVOURITE ||
           !entry.action.empty();
}

}  // namespace

PreviewDialog::PreviewDialog(std::vector<PreviewEntry> entries, CleaningAction action,
                             QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)), action_(action) {
    setWindowTitle(QStringLiteral("清理预览"));
    resize(980, 640);
    _build();
}

void PreviewDialog::_build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(5);
    tree_->setHeaderLabels({QStringLiteral("位置"), QStringLiteral("状态"), QStringLiteral("词条"),
                            QStringLiteral("原因"), QStringLiteral("词条截图")});
    tree_->setIconSize(PICTURE_SIZE);
    tree_->setUniformRowHeights(false);
    tree_->header()->setSectionResizeMode(AFFIXES, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(REASON, QHeaderView::ResizeToContents);
    tree_->header()->setSectionResizeMode(PICTURE, QHeaderView::ResizeToContents);
    for (const PreviewGroup group : GROUPS) {
        auto* top = new QTreeWidgetItem(tree_);
        top->setFirstColumnSpanned(true);
        QFont bold = top->font(PLACE);
        bold.setBold(true);
        top->setFont(PLACE, bold);
        int count = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].group == group) {
                _add_entry(top, i);
                ++count;
            }
        }
        top->setText(PLACE, QStringLiteral("%1（%2）")
                                .arg(QString::fromUtf8(preview_group_name(group)))
                                .arg(count));
        top->setExpanded(group != PreviewGroup::SKIP);
        if (count == 0)
            top->setDisabled(true);
    }
    connect(tree_, &QTreeWidget::itemChanged, this, &PreviewDialog::_on_item_changed);
    layout->addWidget(tree_, 1);

    auto* buttons = new QHBoxLayout;
    auto* csv = new PushButton(QStringLiteral("导出 CSV"), this);
    auto* json = new PushButton(QStringLiteral("导出 JSON"), this);
    auto* close = new PushButton(QStringLiteral("关闭"), this);
    auto* start = new PrimaryPushButton(QStringLiteral("按此列表开始清理"), this);
    buttons->addWidget(csv);
    buttons->addWidget(json);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(start);
    layout->addLayout(buttons);
    connect(csv, &QPushButton::clicked, this, [this] { _export(true); });
    connect(json, &QPushButton::clicked, this, [this] { _export(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
    _update_summary();
}

QTreeWidgetItem* PreviewDialog::_add_entry(QTreeWidgetItem* group, std::size_t index) {
    const PreviewEntry& entry = entries_[index];
    auto* item = new QTreeWidgetItem(group);
    item->setData(PLACE, ENTRY_ROLE, qulonglong(index));
    item->setText(PLACE, QString::number(entry.place));
    QString state = state_text(entry.state);
    if (!entry.action.empty())
        state += QStringLiteral("\n") + QString::fromStdString(entry.action);
    item->setText(STATE, state);
    item->setText(AFFIXES, affix_text(entry.affixes));
    item->setText(REASON, QString::fromStdString(preview_reason_text(entry.reason)));
    item->setIcon(PICTURE, QIcon(picture_of(entry.affix_picture)));
    if (tickable(entry)) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(PLACE, entry.ticked ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(PLACE, QStringLiteral("取消勾选：本次清理保留该遗物"));
    }
    return item;
}

void PreviewDialog::_on_item_changed(QTreeWidgetItem* item, int column) {
    const QVariant index = item->data(PLACE, ENTRY_ROLE);
    if (column != PLACE || !index.isValid() || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    entries_[index.toULongLong()].ticked = item->checkState(PLACE) == Qt::Checked;
    _update_summary();
}

void PreviewDialog::_update_summary() {
    std::array<int, 4> counts{};
    int unticked = 0;
    for (const PreviewEntry& entry : entries_) {
        ++counts[std::size_t(entry.group)];
        unticked += entry.ticked ? 0 : 1;
    }
    QString text = QStringLiteral("共 %1 个遗物：将售出 %2，将收藏 %3，保留 %4，跳过 %5。")
                       .arg(entries_.size())
                       .arg(counts[0])
                       .arg(counts[1])
                       .arg(counts[2])
                       .arg(counts[3]);
    text += unticked > 0
                ? QStringLiteral("已取消勾选 %1 个遗物，本次清理会保留它们。").arg(unticked)
                : QStringLiteral("取消勾选的遗物，本次清理会保留。");
    if (action_ == CleaningAction::SELL && counts[0] > 0)
        text += QStringLiteral("\n开始清理后，勾选的遗物会被标记并一起售出。");
    summary_->setText(text);
}

void PreviewDialog::_export(bool csv) {
    const QString title = csv ? QStringLiteral("导出 CSV") : QStringLiteral("导出 JSON");
    const QString proposed = QDir::home().filePath(csv ? QStringLiteral("清理预览.csv")
                                                       : QStringLiteral("清理预览.json"));
    const QString path = _export_path(
        title, proposed,
        csv ? QStringLiteral("CSV 文件 (*.csv)") : QStringLiteral("JSON 文件 (*.json)"));
    if (path.isEmpty())
        return;
    const std::string text = csv ? preview_csv(entries_) : preview_json(entries_);
    if (const Result<void> written = write_file_atomically(path.toStdString(), text))
        _show_message(QStringLiteral("导出成功"), path, false);
    else
        _show_message(QStringLiteral("导出失败"), QString::fromStdString(written.error()), true);
}

QString PreviewDialog::_export_path(const QString& title, const QString& proposed,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(this, title, proposed, filter);
}

void PreviewDialog::_show_message(const QString& title, const QString& text, bool failed) {
    if (failed)
        InfoBar::error(title, text, this);
    else
        InfoBar::success(title, text, this);
}

}  // namespace tessera
