#include "ui/pages/page_scaffold.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>

#include "ui/components/log_manager.h"
#include "ui/components/logger_widget.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/layout_helpers.h"
#include "ui/widgets/switch_button.h"

namespace tessera {

QVBoxLayout* make_scroll_page(QWidget* page, const QString& title) {
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(make_label(title, 24, true));
    scroll->setWidget(content);

    auto* page_layout = new QVBoxLayout(page);
    page_layout->setContentsMargins(0, 0, 0, 0);
    page_layout->addWidget(scroll);
    return layout;
}

void make_automation_page(QWidget* page, const QString& title, QWidget* toolbar, QWidget* status,
                          QWidget* left, QWidget* right) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(6);
    layout->addWidget(make_label(title, 24, true));
    layout->addWidget(toolbar);
    layout->addWidget(status);
    auto* splitter = new QSplitter(Qt::Horizontal);
    left->setMinimumWidth(400);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({400, 600});
    layout->addWidget(splitter, 1);
}

QHBoxLayout* make_toolbar(QWidget*& bar) {
    bar = new CardWidget;
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    return row;
}

ComboBox* add_combo(QHBoxLayout* row, const QString& label, const QStringList& items, int gap) {
    if (gap > 0)
        row->addSpacing(gap);
    row->addWidget(new QLabel(label));
    auto* combo = new ComboBox;
    combo->addItems(items);
    combo->setFixedWidth(100);
    row->addWidget(combo);
    return combo;
}

void add_run_buttons(QHBoxLayout* row, QPushButton*& start, QPushButton*& stop) {
    row->addStretch(1);
    start = new PrimaryPushButton(QStringLiteral("初始化OCR..."));
    start->setFixedSize(120, 36);
    start->setEnabled(false);
    stop = new PushButton(QStringLiteral("停止"));
    stop->setFixedSize(80, 36);
    stop->setEnabled(false);
    row->addWidget(start);
    row->addWidget(stop);
}

void add_calibrate_button(QHBoxLayout* row, QPushButton* start, QObject* context,
                          std::function<void()> open) {
    auto* button = new PushButton(QStringLiteral("校准图标"));
    button->setFixedSize(96, 36);
    button->setToolTip(QStringLiteral("从游戏画面截取图标，替换程序自带的图标"));
    QObject::connect(button, &QPushButton::clicked, context, std::move(open));
    row->insertWidget(row->indexOf(start), button);
}

namespace {

// The log view under a row with the "显示调试信息" switch, which with a hub
// switches every view (and follows a switch on the other page).
QWidget* make_log_panel(LogManager* log_manager, LoggerWidget*& view) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* label = new QLabel(QStringLiteral("显示调试信息"));
    label->setToolTip(QStringLiteral("显示耗时、识别细节等开发者信息"));
    row->addWidget(label);
    auto* debug_switch = new SwitchButton;
    debug_switch->setObjectName("DebugLogSwitch");
    row->addWidget(debug_switch);
    layout->addLayout(row);
    view = new LoggerWidget;
    layout->addWidget(view, 1);
    if (log_manager) {
        log_manager->subscribe(view);
        debug_switch->setChecked(log_manager->shows_debug());
        QObject::connect(debug_switch, &QAbstractButton::toggled, log_manager,
                         &LogManager::set_show_debug);
        QObject::connect(log_manager, &LogManager::show_debug_changed, debug_switch,
                         &QAbstractButton::setChecked);
    } else {
        QObject::connect(debug_switch, &QAbstractButton::toggled, view,
                         &LoggerWidget::set_show_debug);
    }
    return panel;
}

}  // namespace

QTabWidget* make_log_tabs(LogManager* log_manager, LoggerWidget*& view, QWidget* dashboard) {
    auto* tabs = new QTabWidget;
    tabs->addTab(make_log_panel(log_manager, view), QStringLiteral("日志"));
    tabs->addTab(dashboard, QStringLiteral("仪表盘"));
    return tabs;
}

}  // namespace tessera
