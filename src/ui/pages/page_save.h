#pragma once

#include <QWidget>
#include <optional>

#include "core/save_manager/save_manager.h"

class QLabel;
class QVBoxLayout;

namespace tessera {

class ComboBox;
class PrimaryPushButton;

// The "存档管理" page: pick a Steam account, see its save, back it up under a
// name, and restore, rename or delete the backups, all through its own store.
class SavePage : public QWidget {
    Q_OBJECT
  public:
    explicit SavePage(QWidget* parent = nullptr);

    SaveManager& save_manager() { return save_manager_; }
    // The Steam ID of the account chosen in the combo box; empty when none.
    QString selected_user() const;

  public slots:
    // The settings page saved a changed Steam folder.
    void update_steam_path(const QString& steam_path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The save and the backups may have changed while the page was away (a
    // save-load run makes its own backup), so they are read again.
    void showEvent(QShowEvent* event) override;
    // The dialogs, apart so that tests can answer them. `_ask_name` gives the
    // text as typed, absent when cancelled; `_confirm` is true for Yes.
    virtual std::optional<QString> _ask_name(const QString& title, const QString& label,
                                             const QString& text);
    virtual bool _confirm(const QString& title, const QString& text);

  private:
    static std::string _read_steam_path();
    QWidget* _build_user_card();
    QWidget* _build_save_card();
    QWidget* _build_backup_card();
    QWidget* _make_backup_row(const BackupEntry& backup);
    void _fill_users();
    void _show_steam_path(const QString& missing_text);
    void _refresh();
    void _refresh_save_info();
    void _refresh_backups();
    void _backup();
    void _restore(const BackupEntry& backup);
    void _rename(const BackupEntry& backup);
    void _delete(const BackupEntry& backup);
    // An info bar with the store's message; true on success.
    bool _report(const SaveResult& result, const QString& success_title,
                 const QString& error_title);

    SaveManager save_manager_;
    ComboBox* user_combo_ = nullptr;
    QLabel* steam_status_ = nullptr;
    QLabel* locations_note_ = nullptr;
    QLabel* save_status_ = nullptr;
    QLabel* save_time_ = nullptr;
    PrimaryPushButton* backup_button_ = nullptr;
    QVBoxLayout* backup_list_ = nullptr;
    QList<QWidget*> backup_rows_;
};

}  // namespace tessera
