#include "ui/main_window.h"

#include <QTimer>

#include "core/preset_manager/preset_manager.h"
#include "core/settings/settings.h"
#include "core/utils/console.h"
#include "ui/components/log_manager.h"
#include "ui/config.h"
#include "ui/pages/page_about.h"
#include "ui/pages/page_repo.h"
#include "ui/pages/page_save.h"
#include "ui/pages/page_settings.h"
#include "ui/pages/page_shop.h"
#include "ui/widgets/info_bar.h"

namespace tessera {

MainWindow::MainWindow(QWidget* parent)
    : NavigationWindow(parent),
      log_manager_(std::make_unique<LogManager>()),
      preset_manager_(std::make_unique<PresetManager>()),
      desktop_(platform::create_native_desktop()) {
    setWindowTitle(QString::fromUtf8(config::WINDOW_TITLE));
    resize(config::INITIAL_SIZE);
    setMinimumSize(config::MINIMUM_SIZE);
    set_acrylic_enabled(true);
    log_manager_->set_show_debug(SettingsStore::user().load().show_debug_log);
    connect(log_manager_.get(), &LogManager::show_debug_changed, this, [](bool show) {
        if (const Result<void> stored = SettingsStore::user().store_flag(SHOW_DEBUG_LOG_KEY, show);
            !stored)
            console_line("[错误] 保存调试信息开关失败: " + stored.error());
    });
    _add_pages();
    _connect_pages();
    _tell_preset_renames();
}

// Shown once the window is up: the player's presets changed without a word
// from them, so they hear why.
void MainWindow::_tell_preset_renames() {
    const std::vector<AffixRename> renames = preset_manager_->take_load_renames();
    if (renames.empty())
        return;
    QString text = QStringLiteral("游戏更改了这些词条的写法，预设已随之更新：");
    for (const AffixRename& rename : renames)
        text += QStringLiteral("\n%1 → %2")
                    .arg(QString::fromStdString(rename.from), QString::fromStdString(rename.to));
    QTimer::singleShot(0, this, [this, text] {
        InfoBarOptions options;
        options.duration_ms = -1;  // stays until the player has read it
        InfoBar::warning(QStringLiteral("预设词条已更新"), text, this, options);
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::_add_pages() {
    shop_page_ = new ShopPage(log_manager_.get(), preset_manager_.get(), desktop_.get(), this);
    add_sub_interface(shop_page_, FluentIcon::SHOPPING_CART, QStringLiteral("商店筛选"));
    repo_page_ = new RepoPage(log_manager_.get(), preset_manager_.get(), desktop_.get(), this);
    add_sub_interface(repo_page_, FluentIcon::FOLDER, QStringLiteral("仓库清理"));
    save_page_ = new SavePage(this);
    add_sub_interface(save_page_, FluentIcon::SAVE, QStringLiteral("存档管理"));
    settings_page_ = new SettingsPage(this);
    add_sub_interface(settings_page_, FluentIcon::SETTING, QStringLiteral("设置"),
                      NavigationItemPosition::BOTTOM);
    about_page_ = new AboutPage(this);
    add_sub_interface(about_page_, FluentIcon::INFO, QStringLiteral("关于"),
                      NavigationItemPosition::BOTTOM);
}

void MainWindow::_connect_pages() {
    connect(settings_page_, &SettingsPage::steam_path_changed, save_page_,
            &SavePage::update_steam_path);
    connect(about_page_, &AboutPage::developer_mode_activated, settings_page_,
            &SettingsPage::show_developer_settings);
    connect(settings_page_, &SettingsPage::presets_imported, this,
            &MainWindow::_on_presets_imported);
    connect(repo_page_, &RepoPage::presets_modified, this, &MainWindow::_refresh_preset_pages);
    connect(shop_page_, &PageShop::presets_modified, this, &MainWindow::_refresh_preset_pages);
    connect(settings_page_, &SettingsPage::settings_changed, shop_page_,
            &PageShop::update_settings);
}

void MainWindow::init_ocr_dependencies(OCREngine& engine) {
    shop_page_->set_ocr_engine(&engine);
    repo_page_->set_ocr_engine(&engine);
    console_line("[信息] OCR引擎已就绪");
}

void MainWindow::_refresh_preset_pages() {
    shop_page_->refresh_presets_ui();
    repo_page_->refresh_presets_ui();
}

void MainWindow::_on_presets_imported() {
    preset_manager_->load_presets();
    _refresh_preset_pages();
}

}  // namespace tessera
