#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ui/widgets/layout_helpers.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace tessera {

class CardWidget;
class ComboBox;
class LogManager;
class LoggerWidget;

// The frame every scrolling page shares: a frameless scroll area whose content
// has 32-pixel margins and 16-pixel spacing, headed by the page title.
// Returns the content layout; the caller adds its cards and a stretch.
QVBoxLayout* make_scroll_page(QWidget* page, const QString& title);

// The frame both automation pages share, in `page`: the title, the toolbar,
// the run's status line, and a splitter with `left` (the preset panel)
// beside `right`, 2 to 3.
void make_automation_page(QWidget* page, const QString& title, QWidget* toolbar, QWidget* status,
                          QWidget* left, QWidget* right);
// The toolbar card of an automation page, 60 pixels high; returns its row.
QHBoxLayout* make_toolbar(QWidget*& bar);
// "{label}" and a combo box 100 wide with `items`, after a gap of `gap`.
ComboBox* add_combo(QHBoxLayout* row, const QString& label, const QStringList& items, int gap = 0);
// A stretch, then the start button "初始化OCR..." and "停止", both disabled.
void add_run_buttons(QHBoxLayout* row, QPushButton*& start, QPushButton*& stop);
// "校准图标" just before `start`, calling `open` when clicked.
void add_calibrate_button(QHBoxLayout* row, QPushButton* start, QObject* context,
                          std::function<void()> open);
// The tabs "日志" (a log view, subscribed to the hub when there is one) and "仪表盘".
QTabWidget* make_log_tabs(LogManager* log_manager, LoggerWidget*& view, QWidget* dashboard);

}  // namespace tessera
