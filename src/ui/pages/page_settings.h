#pragma once

#include <QWidget>

#include "core/settings/settings.h"

class QLabel;

namespace tessera {

class CardWidget;
class ComboBox;
class LineEdit;
class PresetTransferActions;
class SwitchButton;

// The "设置" page: every setting as a control, saved to the settings file on
// each change, the buttons of preset export and import (PresetTransferActions)
// and the hidden developer card.
class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(QWidget* parent = nullptr);

    const Settings& settings() const { return settings_; }
    bool is_developer_card_revealed() const { return developer_revealed_; }

  public slots:
    void show_developer_settings();

  signals:
    void settings_changed(const tessera::Settings& settings);
    void steam_path_changed(const QString& path);
    // The presets file was replaced by an import; the store must reload it.
    void presets_imported();

  protected:
    // The file and folder choosers, apart so that tests can answer them; the
    // preset export and import ask through them too.
    virtual QString _choose_directory(const QString& title, const QString& start);
    virtual QString _choose_save_file(const QString& title, const QString& proposed,
                                      const QString& filter);
    virtual QString _choose_open_file(const QString& title, const QString& filter);
    // The question before an import replaces the presets; "取消" is the default.
    virtual bool _confirm(const QString& title, const QString& text);

  private:
    void _load_settings();
    void _build_ui();
    QWidget* _build_general_card();
    QWidget* _build_repository_card();
    QWidget* _build_shop_card();
    QWidget* _build_developer_card();
    void _connect_controls();
    Settings _collect_settings() const;
    void _auto_save();
    void _browse_steam_path();
    void _update_steam_note();

    SettingsStore store_;
    Settings settings_;
    PresetTransferActions* transfer_ = nullptr;
    bool developer_revealed_ = false;

    LineEdit* steam_path_edit_ = nullptr;
    QLabel* steam_found_label_ = nullptr;
    SwitchButton* allow_favorited_switch_ = nullptr;
    SwitchButton* triple_valid_switch_ = nullptr;
    SwitchButton* shop_triple_valid_switch_ = nullptr;
    SwitchButton* ocr_debug_switch_ = nullptr;
    LineEdit* template_threshold_edit_ = nullptr;
    LineEdit* brightness_threshold_edit_ = nullptr;
    SwitchButton* sl_mode_switch_ = nullptr;
    ComboBox* stop_key_combo_ = nullptr;
    ComboBox* capture_method_combo_ = nullptr;
    CardWidget* developer_card_ = nullptr;
};

// How the two numeric fields read their text: clamped into range, and the
// default for text that is not a number of the right kind.
double parse_template_threshold(const QString& text);
int parse_brightness_threshold(const QString& text);

}  // namespace tessera
