#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/preset_manager/preset.h"
#include "ui/widgets/card_widget.h"

class QCheckBox;
class QPushButton;

namespace tessera {

// One preset in a preset panel: name, affix count, and buttons that report
// what the user asked for by the preset's id. A general card (general preset
// or blacklist) has no "启用" box and no "删除" button. The affix list (the
// first 20 affixes) unfolds with the arrow button and starts folded.
// Affixes of `unknown` (those the game does not have) are marked in the list
// and counted in a line under the affix count, shown folded too, so that the
// player finds them without opening every preset.
class PresetCard : public CardWidget {
    Q_OBJECT
  public:
    // How many affixes the unfolded list names before "... 还有 {rest} 条".
    static constexpr int SHOWN_AFFIXES = 20;

    PresetCard(const Preset& preset, bool is_general, const std::vector<std::string>& unknown = {},
               QWidget* parent = nullptr);

    QString preset_id() const { return id_; }
    bool is_expanded() const { return expanded_; }

    QPushButton* expand_button() const { return expand_button_; }
    QCheckBox* active_box() const { return active_box_; }  // null on a general card
    QPushButton* edit_button() const { return edit_button_; }
    QPushButton* delete_button() const { return delete_button_; }  // null on a general card

  signals:
    void edit_clicked(const QString& id);
    void delete_clicked(const QString& id);
    // Any change of the "启用" box.
    void toggle_clicked(const QString& id);

  private:
    QWidget* _build_affix_list(const std::vector<std::string>& affixes,
                               const std::vector<std::string>& unknown);
    void _toggle_expanded();

    QString id_;
    bool expanded_ = false;
    QPushButton* expand_button_ = nullptr;
    QCheckBox* active_box_ = nullptr;
    QPushButton* edit_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QWidget* affix_list_ = nullptr;
};

}  // namespace tessera
