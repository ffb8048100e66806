#pragma once

#include <QPointF>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"

namespace tessera::sim {

enum class Screen { Title, Loading, World, Menu, Pause, Merchant, Ritual };
enum class Overlay {
    None,
    Sort,         // ritual: sort dialog
    Filter,       // ritual: filter dialog
    SellConfirm,  // ritual: sale of the marked relics
    Purchase,     // merchant: quantity and price
    Animation,    // merchant: purchase animation
    Results,      // merchant: the bought relics one by one
    Summary,      // merchant: after the last bought relic
    QuitPage,     // pause menu: "返回标题画面" page
    QuitConfirm,  // pause menu: yes / no
};

const char* screen_name(Screen s);
const char* overlay_name(Overlay o);

// The game's state and its reaction to input, without any painting, so it can
// be tested directly. Positions are reference pixels (1920 x 1080).
class Game {
  public:
    // Runs `task` after `ms` milliseconds (loading time, purchase animation).
    using Scheduler = std::function<void(int ms, std::function<void()> task)>;
    // Receives every change worth a journal line.
    using EventSink = std::function<void(Json event)>;

    Game(const Scenario& scenario, Scheduler scheduler, EventSink sink);

    void key(const std::string& name);
    void pointer(QPointF ref);
    void click(QPointF ref);

    // Writes currency and inventory to the scenario's save file; false (with a
    // journal line) when there is none or it cannot be written.
    bool write_save();
    bool load_save();

    Json snapshot() const;

    // --- read by the painter ---
    const Scenario& scenario() const { return scenario_; }
    Screen screen() const { return screen_; }
    Overlay overlay() const { return overlay_; }
    long long currency() const { return currency_; }
    QPointF pointer_position() const { return pointer_; }
    std::string message() const { return message_; }

    struct Ritual {
        std::vector<std::string> tabs;
        int tab = 0;
        int sell_tab = 0;
        std::vector<int> visible;                              // inventory indices after the filter
        int cursor = 0;                                        // into `visible`
        int first_row = 0;                                     // grid scroll, in rows
        bool filter_normal = false, filter_deepnight = false;  // applied
        bool pending_normal = false, pending_deepnight = false;  // in the dialog
    };
    const Ritual& ritual() const { return ritual_; }
    const std::vector<Relic>& relics() const { return relics_; }
    const Relic* selected_relic() const;
    int marked_count() const;

    struct Merchant {
        int rows = 8;
        int selected_row = 0;  // shown at GOODS_ROW_Y
        int relic_row = 0;
        int good = 0;  // 0..3: new normal, old normal, new deepnight, old deepnight
        int quantity = 1;
        std::vector<Relic> bought;  // copies, in order of display
        int result = 0;             // index into `bought`
        int animation_token = 0;
    };
    const Merchant& merchant() const { return merchant_; }
    static std::string good_mode(int good) { return good < 2 ? "normal" : "deepnight"; }
    static std::string good_version(int good) { return good % 2 == 0 ? "new" : "old"; }
    // Goods row and column under a reference point, or false.
    bool goods_at(QPointF ref, int& row, int& column) const;

    static const std::vector<std::string>& menu_entries();
    int menu_selected() const { return menu_selected_; }
    static const std::vector<std::string>& pause_tabs();
    static const std::vector<std::string>& pause_entries(int tab);
    int pause_tab() const { return pause_tab_; }
    int pause_selected() const { return pause_selected_; }
    bool quit_yes() const { return quit_yes_; }
    // The menu entry under a reference point, or -1.
    static int menu_entry_at(QPointF ref);

  private:
    void emit_event(Json event);
    void set_screen(Screen screen, Overlay overlay = Overlay::None);

    void ritual_key(const std::string& k);
    void ritual_click(QPointF ref);
    void ritual_pointer(QPointF ref);
    void refilter();
    void scroll_to_cursor();
    void sell_marked();
    void clear_marks();
    void enter_ritual();

    void merchant_key(const std::string& k);
    void enter_merchant();
    void confirm_purchase();
    void next_result();

    void system_key(const std::string& k);
    void quit_to_title();

    Scenario scenario_;
    Scheduler schedule_;
    EventSink sink_;
    Screen screen_ = Screen::World;
    Overlay overlay_ = Overlay::None;
    long long currency_ = 0;
    std::vector<Relic> relics_;
    int next_id_ = 1;
    QPointF pointer_{-1, -1};
    std::string message_;
    Ritual ritual_;
    Merchant merchant_;
    size_t stock_next_normal_ = 0, stock_next_deepnight_ = 0;
    int menu_selected_ = 0;
    int pause_tab_ = 0, pause_selected_ = 0;
    bool quit_yes_ = false;
};

}  // namespace tessera::sim
