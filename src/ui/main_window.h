#pragma once

#include <memory>

#include "platform/desktop.h"
#include "ui/widgets/navigation_window.h"

namespace tessera {

class AboutPage;
class LogManager;
class OCREngine;
class PresetManager;
class PageShop;
class RepoPage;
class SavePage;
class SettingsPage;

// The main window: the navigation with its pages, the shared log hub and the
// shared preset store, and the wiring between the pages.
class MainWindow : public NavigationWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Hands the built engine to the pages that run automation.
    void init_ocr_dependencies(OCREngine& engine);

    LogManager& log_manager() const { return *log_manager_; }
    PresetManager& preset_manager() const { return *preset_manager_; }
    SavePage* save_page() const { return save_page_; }
    SettingsPage* settings_page() const { return settings_page_; }
    PageShop* shop_page() const { return shop_page_; }
    RepoPage* repo_page() const { return repo_page_; }
    AboutPage* about_page() const { return about_page_; }

  private:
    void _add_pages();
    void _connect_pages();
    void _tell_preset_renames();
    // A page changed the shared store: both pages show its presets afresh.
    // The store is not read back from its file, which lags behind when a
    // write failed and would undo the change on screen.
    void _refresh_preset_pages();
    // An import replaced the file: the store reads it, the pages show it.
    void _on_presets_imported();

    std::unique_ptr<LogManager> log_manager_;
    std::unique_ptr<PresetManager> preset_manager_;
    // The one desktop every run drives the game through.
    std::unique_ptr<platform::Desktop> desktop_;
    PageShop* shop_page_ = nullptr;
    RepoPage* repo_page_ = nullptr;
    SavePage* save_page_ = nullptr;
    SettingsPage* settings_page_ = nullptr;
    AboutPage* about_page_ = nullptr;
};

}  // namespace tessera
