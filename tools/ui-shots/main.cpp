// tessera-ui-shots: pictures of every page and dialog of the window, for
// looking at the layout at a given window size. Runs the real window on the
// display it is given (an Xvfb, say) over a throwaway data folder filled
// with a few presets and records, and saves what the screen shows.
// Developer tool; not part of the app.
//
//   tessera-ui-shots OUT_DIR [WIDTHxHEIGHT]   every page and dialog
//   tessera-ui-shots grab FILE.png            the whole screen, once
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>
#include <opencv2/imgproc.hpp>
#include <string>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_records/relic_record_file.h"
#include "core/utils/paths.h"
#include "ui/application.h"
#include "ui/components/run_status_strip.h"
#include "ui/dialogs/preset_edit_dialog.h"
#include "ui/dialogs/preview_dialog.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/first_start_notice.h"
#include "ui/main_window.h"
#include "ui/pages/page_about.h"
#include "ui/pages/page_repo.h"
#include "ui/pages/page_save.h"
#include "ui/pages/page_settings.h"
#include "ui/pages/page_shop.h"
#include "ui/widgets/card_widget.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/info_bar.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/message_box.h"

namespace tessera {
namespace {

void settle(int ms = 400) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Shooter {
  public:
    explicit Shooter(QString dir) : dir_(std::move(dir)) {}
    void operator()(const QString& name) {
        settle();
        const QString file = QDir(dir_).filePath(name + QStringLiteral(".png"));
        // The window and whatever it shows over itself, dialogs included.
        QRect area;
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                area |= top->frameGeometry();
        }
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        if (!screen.copy(area & screen.rect()).save(file))
            std::cerr << "could not write " << file.toStdString() << "\n";
    }

  private:
    QString dir_;
};

// Effects of the shipped data/relic_effects.tsv that the pictures show.
constexpr std::int64_t PHYSICAL_ATTACK_2 = 7001402;
constexpr std::int64_t MAGIC_ATTACK_2 = 7001502;
constexpr std::int64_t VIGOR_3 = 7000002;
constexpr std::int64_t STRENGTH_3 = 7000302;
constexpr std::int64_t INTELLIGENCE_3 = 7000502;
constexpr std::int64_t LOWER_VIGOR = 6800000;  // a curse

// The vocabulary entry of an effect; empty (and said) when the data lacks it.
std::string effect_entry(std::int64_t id) {
    const RelicEffect* effect = EffectCatalogue::shipped().find(id);
    if (!effect)
        std::cerr << "no effect " << id << " in data/" << EFFECT_CATALOGUE_FILE << "\n";
    return effect ? effect->entry : std::string();
}

std::vector<std::string> effect_entries(std::initializer_list<std::int64_t> ids) {
    std::vector<std::string> texts;
    for (std::int64_t id : ids)
        texts.push_back(effect_entry(id));
    return texts;
}

RelicRecord sample_relic(const std::string& time, int index) {
    return {time,
            index,
            {{effect_entry(PHYSICAL_ATTACK_2), effect_entry(PHYSICAL_ATTACK_2), true, false, 1.0},
             {effect_entry(VIGOR_3), effect_entry(VIGOR_3), true, false, 0.96},
             {effect_entry(LOWER_VIGOR), effect_entry(LOWER_VIGOR), false, false, 0.91}}};
}

// A few presets and records, so that lists and dashboards are not empty.
void fill_data(PresetManager& presets) {
    presets.update_general_preset(RelicMode::NORMAL, effect_entries({PHYSICAL_ATTACK_2, VIGOR_3}));
    presets.create_dedicated_preset(RelicMode::NORMAL, "法师",
                                    effect_entries({INTELLIGENCE_3, MAGIC_ATTACK_2}));
    presets.create_dedicated_preset(RelicMode::NORMAL, "战士",
                                    effect_entries({STRENGTH_3, PHYSICAL_ATTACK_2}));
    const std::vector<RelicRecord> records = {sample_relic("2025-03-01T20:15:09.120000", 3),
                                              sample_relic("2025-03-01T20:16:41", 8)};
    write_relic_records(get_user_data_path(REPO_SOLD_RELICS_FILE), records);
    write_relic_records(get_user_data_path(SHOP_QUALIFIED_RELICS_FILE), records);
}

void press(QWidget* widget) {
    const QPointF at(10, 10);
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

void shoot_dialogs(MainWindow& window, Shooter& shot) {
    PresetManager& presets = window.preset_manager();
    {
        PresetEditDialog dialog(presets.load_vocabulary(PRESET_TYPE_NORMAL_WHITELIST),
                                presets.get_general_preset(RelicMode::NORMAL), true, &window);
        dialog.show();
        shot("preset_general");
        dialog.search_edit()->setText(QStringLiteral("物理"));
        shot("preset_search");
        dialog.search_edit()->setText(QStringLiteral("没有这样的词条"));
        shot("preset_search_empty");
        dialog.done(QDialog::Rejected);
    }
    {
        PresetEditDialog dialog(presets.load_vocabulary(PRESET_TYPE_DEEPNIGHT_BLACKLIST),
                                presets.get_blacklist_preset(), true, &window);
        dialog.show();
        shot("preset_blacklist");
        dialog.done(QDialog::Rejected);
    }
    {
        // A preview's list: a pale affix area stands in for the game's picture.
        const auto entry = [](int place, PreviewGroup group, RelicState state,
                              const std::string& reason, const std::string& action = {}) {
            PreviewEntry e{place,  RelicMode::NORMAL,
                           state,  sample_relic("", place).affixes,
                           group,  action,
                           reason, cv::Mat(180, 593, CV_8UC3, cv::Scalar(40, 45, 52))};
            cv::putText(e.affix_picture, "+2 / +3", {20, 100}, cv::FONT_HERSHEY_SIMPLEX, 2,
                        cv::Scalar(220, 220, 220), 3);
            return e;
        };
        PreviewDialog dialog(
            {entry(1, PreviewGroup::KEEP, RelicState::LIGHT, "普通通用预设_match"),
             entry(2, PreviewGroup::SELL, RelicState::LIGHT, "insufficient_matches"),
             entry(3, PreviewGroup::SKIP, RelicState::DARK_E, ""),
             entry(4, PreviewGroup::SELL, RelicState::DARK_F, "single_positive", "取消收藏后售出")},
            CleaningAction::SELL, &window);
        dialog.show();
        shot("preview_list");
        dialog.reject();
    }
    {
        MessageBox box(QStringLiteral("确认删除"),
                       QStringLiteral("确定要删除这个预设吗？删除后无法恢复。"), &window);
        box.show();
        shot("message_box");
        box.reject();
    }
}

int shoot_all(const QString& out_dir, const QString& size_text, int& argc, char** argv) {
    QDir().mkpath(out_dir);
    QTemporaryDir data;
    override_roots(data.path().toStdString(), get_resource_root());
    Application application(argc, argv);
    {
        PresetManager presets;
        fill_data(presets);
    }
    application.initialize();
    MainWindow& window = *application.window();
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    QSize size = screen;
    if (const QStringList parts = size_text.split('x'); parts.size() == 2)
        size = QSize(parts[0].toInt(), parts[1].toInt());
    window.resize(size);
    window.move(0, 0);
    window.show();

    QEventLoop wait_for_engine;
    QObject::connect(&application, &Application::ocr_engine_ready, &wait_for_engine,
                     &QEventLoop::quit);
    QTimer::singleShot(90000, &wait_for_engine, &QEventLoop::quit);
    wait_for_engine.exec();

    Shooter shot(out_dir);
    check_first_start_notice(&window, [&](WelcomeDialog& dialog) {
        dialog.show();
        shot("welcome");
        dialog.accept();
    });

    window.switch_to(window.shop_page());
    shot("shop");
    window.shop_page()->findChild<QTabWidget*>()->setCurrentIndex(1);
    shot("shop_dashboard");
    InfoBar::success(QStringLiteral("保存成功"), QStringLiteral("通用预设已更新"),
                     window.shop_page());
    shot("shop_info_bar");
    Settings save_load = window.shop_page()->settings();
    save_load.sl_mode_enabled = true;
    window.shop_page()->update_settings(save_load);
    shot("shop_save_load");
    window.shop_page()->update_settings(window.settings_page()->settings());

    window.switch_to(window.repo_page());
    shot("repo");
    window.repo_page()->findChild<QTabWidget*>()->setCurrentIndex(1);
    shot("repo_dashboard");
    window.repo_page()->mode_combo()->showPopup();
    shot("repo_combo_open");
    window.repo_page()->mode_combo()->hidePopup();

    // The status line as a paused run shows it.
    window.repo_page()->findChild<QTabWidget*>()->setCurrentIndex(0);
    RunStatusStrip* strip = window.repo_page()->status_strip();
    strip->run_started();
    strip->set_progress(QStringLiteral("遗物"), 12, 40);
    strip->set_counters(QStringLiteral("合格 3 · 不合格 7 · 跳过 2"));
    strip->set_paused(true);
    shot("repo_paused");
    strip->run_ended({RunOutcome::Kind::STOPPED, {}});

    window.switch_to(window.save_page());
    shot("save");
    window.switch_to(window.settings_page());
    shot("settings");
    window.switch_to(window.about_page());
    shot("about");
    QWidget* version_card = window.about_page()->findChildren<CardWidget*>().value(1);
    for (int i = 0; version_card && i < 5; ++i)
        press(version_card);
    shot("about_unlocked");
    window.switch_to(window.settings_page());
    shot("settings_developer");

    shoot_dialogs(window, shot);
    return 0;
}

}  // namespace
}  // namespace tessera

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "grab") {
        QApplication app(argc, argv);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(argv[2]) ? 0 : 1;
    }
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: tessera-ui-shots OUT_DIR [WIDTHxHEIGHT]\n"
                     "       tessera-ui-shots grab FILE.png\n";
        return 2;
    }
    const QString out_dir = QString::fromLocal8Bit(argv[1]);
    const QString size = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    int qt_argc = 1;
    return tessera::shoot_all(out_dir, size, qt_argc, argv);
}
