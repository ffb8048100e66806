// Title screen, loading, the world with its menu, and the pause menu through
// which the game quits to the title screen.
#include "game.h"
#include "layout.h"

namespace tessera::sim {

namespace {

constexpr int MENU_TOP = 410;  // centre of the first entry; MERCHANT_MENU_COORD is the fourth
constexpr int MENU_PITCH = 60;
constexpr int MENU_RITUAL = 2;
constexpr int MENU_MERCHANT = 3;
constexpr int PAUSE_SYSTEM_TAB = 1;

}  // namespace

const std::vector<std::string>& Game::menu_entries() {
    static const std::vector<std::string> entries = {"地图", "装备", "遗物仪式", "小壶商人巴萨",
                                                     "道具"};
    return entries;
}

int Game::menu_entry_at(QPointF ref) {
    for (int i = 0; i < int(menu_entries().size()); ++i) {
        const QPoint centre(MERCHANT_MENU_COORD.x() + 60, MENU_TOP + i * MENU_PITCH);
        if (contains(around(centre, 360, MENU_PITCH), ref))
            return i;
    }
    return -1;
}

const std::vector<std::string>& Game::pause_tabs() {
    static const std::vector<std::string> tabs = {"装备", "系统"};
    return tabs;
}

const std::vector<std::string>& Game::pause_entries(int tab) {
    static const std::vector<std::string> equipment = {"武器", "防具", "道具", "状态"};
    static const std::vector<std::string> system = {"游戏设置", "键位设置", "查看说明",
                                                    "返回标题画面"};
    return tab == PAUSE_SYSTEM_TAB ? system : equipment;
}

void Game::quit_to_title() {
    write_save();
    set_screen(Screen::Title);
}

void Game::system_key(const std::string& k) {
    switch (screen_) {
        case Screen::Title:
            if (k == "f") {
                set_screen(Screen::Loading);
                schedule_(scenario_.loading_ms, [this] {
                    if (screen_ != Screen::Loading)
                        return;
                    set_screen(load_save() ? Screen::World : Screen::Title);
                });
            }
            return;
        case Screen::Loading:
            return;
        case Screen::World:
            if (k == "m") {
                menu_selected_ = 0;
                set_screen(Screen::Menu);
            } else if (k == "escape") {
                pause_tab_ = 0;
                pause_selected_ = 0;
                set_screen(Screen::Pause);
            }
            return;
        case Screen::Menu: {
            const int n = int(menu_entries().size());
            if (k == "up" || k == "down") {
                menu_selected_ = (menu_selected_ + (k == "up" ? n - 1 : 1)) % n;
            } else if (k == "f") {
                const int under = menu_entry_at(pointer_);
                const int entry = under >= 0 ? under : menu_selected_;
                if (entry == MENU_MERCHANT)
                    enter_merchant();
                if (entry == MENU_RITUAL)
                    enter_ritual();
            } else if (k == "m" || k == "q" || k == "escape") {
                set_screen(Screen::World);
            }
            return;
        }
        case Screen::Pause: {
            const int n = int(pause_entries(pause_tab_).size());
            if (overlay_ == Overlay::QuitPage) {
                if (k == "f") {
                    quit_yes_ = false;  // the game asks with "否" preselected
                    set_screen(Screen::Pause, Overlay::QuitConfirm);
                } else if (k == "q" || k == "escape") {
                    set_screen(Screen::Pause);
                }
            } else if (overlay_ == Overlay::QuitConfirm) {
                if (k == "left")
                    quit_yes_ = true;
                if (k == "right")
                    quit_yes_ = false;
                if (k == "f") {
                    if (quit_yes_) {
                        quit_to_title();
                    } else {
                        set_screen(Screen::Pause, Overlay::QuitPage);
                    }
                }
                if (k == "q" || k == "escape")
                    set_screen(Screen::Pause, Overlay::QuitPage);
            } else if (k == "f1" || k == "f2") {
                pause_tab_ = (pause_tab_ + 1) % int(pause_tabs().size());
                pause_selected_ = 0;
            } else if (k == "up" || k == "down") {
                pause_selected_ = (pause_selected_ + (k == "up" ? n - 1 : 1)) % n;
            } else if (k == "f") {
                if (pause_tab_ == PAUSE_SYSTEM_TAB && pause_selected_ == n - 1) {
                    set_screen(Screen::Pause, Overlay::QuitPage);
                }
            } else if (k == "q" || k == "escape") {
                set_screen(Screen::World);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace tessera::sim
