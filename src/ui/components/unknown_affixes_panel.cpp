#include "ui/components/unknown_affixes_panel.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>

#include "core/ocr_engine/user_vocabulary.h"
#include "core/unknown_affixes/vocabulary_share.h"
#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"

namespace tessera {
namespace {

const QString SHARE_FILTER = QStringLiteral("JSON 文件 (*.json);;所有文件 (*)");
// Pictures are shown at the height the game draws them at 1080p at most.
constexpr int PICTURE_MAX_HEIGHT = 36;
constexpr int PICTURE_MAX_WIDTH = 560;
// While the list is in view, a run may add lines to it.
constexpr int REFRESH_MS = 2000;

QString mode_name(RelicMode mode) {
    return QString::fromUtf8(relic_mode_name(mode));
}

QString details_of(const UnknownAffix& affix) {
    const QString nearest =
        affix.best_entry.empty()
            ? QStringLiteral("无相近词条")
            : QStringLiteral("最接近「%1」 %2%")
                  .arg(QString::fromStdString(affix.best_entry))
                  .arg(affix.similarity * 100.0, 0, 'f', 0);
    return QStringLiteral("%1 · %2 · 见到 %3 次 · %4")
        .arg(mode_name(affix.mode), nearest)
        .arg(affix.count)
        .arg(QString::fromStdString(affix.time));
}

}  // namespace

UnknownAffixesPanel::UnknownAffixesPanel(std::shared_ptr<UnknownAffixStore> store, QWidget* parent)
    : QWidget(parent),
      store_(store ? std::move(store) : UnknownAffixStore::at(user_unknown_affixes_folder())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    summary_ = make_label(QString(), 10, true);
    header->addWidget(summary_);
    header->addStretch(1);
    auto* import_button = new PushButton(QStringLiteral("导入..."));
    auto* export_button = new PushButton(QStringLiteral("导出..."));
    import_button->setToolTip(QStringLiteral("导入别人分享的用户词条库和未知词条"));
    export_button->setToolTip(QStringLiteral("把用户词条库和未知词条导出为一个文件，便于分享"));
    connect(import_button, &QPushButton::clicked, this, &UnknownAffixesPanel::_import_clicked);
    connect(export_button, &QPushButton::clicked, this, &UnknownAffixesPanel::_export_clicked);
    header->addWidget(import_button);
    header->addWidget(export_button);
    layout->addLayout(header);

    QLabel* note = make_description(QStringLiteral(
        "识别时未匹配词条库或相似度低于 85% 的词条。核对图片，改正文字后加入词条库，"
        "下次识别即会纠正为该词条，也可在预设中选择。"));
    note->setWordWrap(true);
    layout->addWidget(note);

    empty_note_ = make_description(QStringLiteral("暂无未知词条"), QStringLiteral("gray"));
    layout->addWidget(empty_note_);
    layout->addWidget(make_scroll_list(list_, 6), 1);
    list_->addStretch(1);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    timer->start(REFRESH_MS);
}

void UnknownAffixesPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void UnknownAffixesPanel::refresh() {
    const std::uint64_t revision = store_->revision();
    if (built_ && revision == shown_revision_)
        return;
    shown_revision_ = revision;
    built_ = true;
    _rebuild();
}

void UnknownAffixesPanel::_rebuild() {
    for (const Card& card : cards_) {
        QWidget* widget = card.text->parentWidget();
        list_->removeWidget(widget);
        widget->deleteLater();
    }
    cards_.clear();
    const std::vector<UnknownAffix> entries = store_->entries();
    for (const UnknownAffix& affix : entries)
        list_->insertWidget(list_->count() - 1, _build_card(affix));
    summary_->setText(QStringLiteral("共 %1 条（保留最新 %2 条）")
                          .arg(entries.size())
                          .arg(UnknownAffixStore::MAX_ENTRIES));
    empty_note_->setVisible(entries.empty());
}

QWidget* UnknownAffixesPanel::_build_card(const UnknownAffix& affix) {
    QVBoxLayout* column = nullptr;
    CardWidget* card = make_card(column, 12, 10, 6);

    auto* picture = new QLabel;
    const std::string png = store_->image_png(affix.id);
    QImage image;
    if (!png.empty() &&
        image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG")) {
        QPixmap pixmap = QPixmap::fromImage(image);
        if (pixmap.height() > PICTURE_MAX_HEIGHT)
            pixmap = pixmap.scaledToHeight(PICTURE_MAX_HEIGHT, Qt::SmoothTransformation);
        if (pixmap.width() > PICTURE_MAX_WIDTH)
            pixmap = pixmap.scaledToWidth(PICTURE_MAX_WIDTH, Qt::SmoothTransformation);
        picture->setPixmap(pixmap);
        picture->setToolTip(QStringLiteral("识别时截取的词条图片"));
    } else {
        picture->setText(QStringLiteral("（无图片）"));
        picture->setStyleSheet(QStringLiteral("color: gray;"));
    }
    column->addWidget(picture);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* text = new LineEdit;
    text->setText(QString::fromStdString(affix.text));
    text->setToolTip(QStringLiteral("识别出的文字；加入前可按图片改正"));
    row->addWidget(text, 1);
    auto* add = new PrimaryPushButton(QStringLiteral("加入词条库"));
    add->setToolTip(QStringLiteral("加入%1遗物的用户词条库").arg(mode_name(affix.mode)));
    auto* remove = new PushButton(QStringLiteral("移除"));
    row->addWidget(add);
    row->addWidget(remove);
    column->addLayout(row);
    column->addWidget(make_description(details_of(affix)));

    const std::string id = affix.id;
    const RelicMode mode = affix.mode;
    connect(add, &QPushButton::clicked, this,
            [this, id, mode, text] { _add_to_vocabulary(id, mode, text->text()); });
    connect(remove, &QPushButton::clicked, this, [this, id] { _remove(id); });
    cards_.push_back({id, picture, text, add, remove});
    return card;
}

void UnknownAffixesPanel::_add_to_vocabulary(const std::string& id, RelicMode mode,
                                             const QString& text) {
    const Result<UserVocabularyAdd> result =
        add_user_vocabulary_entries(mode, {text.toStdString()});
    if (!result) {
        InfoBar::error(QStringLiteral("加入失败"), QString::fromStdString(result.error()), this);
        return;
    }
    if (!result->problems.empty()) {
        InfoBar::warning(QStringLiteral("未加入"), QString::fromStdString(result->problems.front()),
                         this);
        return;
    }
    // Either added now or there already: the line is settled either way.
    if (const Result<void> removed = store_->remove(id); !removed) {
        InfoBar::warning(
            QStringLiteral("已加入词条库"),
            QStringLiteral("但未能从列表移除: %1").arg(QString::fromStdString(removed.error())),
            this);
    } else if (result->added.empty()) {
        InfoBar::success(QStringLiteral("已在词条库中"), text.trimmed(), this);
    } else {
        InfoBar::success(QStringLiteral("已加入%1词条库").arg(mode_name(mode)), text.trimmed(),
                         this);
    }
    refresh();
    if (!result->added.empty())
        emit vocabulary_changed();
}

void UnknownAffixesPanel::_remove(const std::string& id) {
    if (const Result<void> removed = store_->remove(id); !removed) {
        InfoBar::error(QStringLiteral("移除失败"), QString::fromStdString(removed.error()), this);
        return;
    }
    refresh();
}

QString UnknownAffixesPanel::export_to(const QString& path) {
    return QString::fromStdString(export_vocabulary_share(path.toStdString(), *store_).error());
}

QString UnknownAffixesPanel::import_from(const QString& path) {
    const Result<VocabularyShareImport> imported =
        import_vocabulary_share(path.toStdString(), *store_);
    refresh();
    if (!imported)
        return QString::fromStdString(imported.error());
    const VocabularyShareImport& result = *imported;
    if (result.entries_added > 0)
        emit vocabulary_changed();
    const QString summary = QStringLiteral("新增词条 %1 条（已有 %2 条），未知词条 %3 条")
                                .arg(result.entries_added)
                                .arg(result.entries_present)
                                .arg(result.unknown_added);
    if (result.problems.empty()) {
        InfoBar::success(QStringLiteral("导入完成"), summary, this);
    } else {
        InfoBar::warning(QStringLiteral("导入完成，有 %1 项跳过").arg(result.problems.size()),
                         summary + QStringLiteral("；") +
                             QString::fromStdString(result.problems.front()),
                         this, {Qt::Horizontal, true, InfoBarPosition::BOTTOM_RIGHT, -1});
    }
    return {};
}

void UnknownAffixesPanel::_export_clicked() {
    const QString proposed = QStringLiteral("tessera_vocabulary_%1.json")
                                 .arg(QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss"));
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("导出词条"), proposed, SHARE_FILTER);
    if (path.isEmpty())
        return;
    if (const QString error = export_to(path); !error.isEmpty()) {
        InfoBar::error(QStringLiteral("导出失败"), error, this);
        return;
    }
    InfoBar::success(QStringLiteral("导出成功"), path, this);
}

void UnknownAffixesPanel::_import_clicked() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("导入词条"), QString(), SHARE_FILTER);
    if (path.isEmpty())
        return;
    if (const QString error = import_from(path); !error.isEmpty())
        InfoBar::error(QStringLiteral("导入失败"), error, this);
}

}  // namespace tessera
