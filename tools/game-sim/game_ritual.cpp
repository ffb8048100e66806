// The relic ritual screen: tabs, the relic grid with its cursor, marking for
// sale, favourites, the sale itself and the sort and filter dialogs.
#include "game.h"
#include "layout.h"

namespace tessera::sim {

namespace {

RefRegion checkbox_row(const RefRegion& box) {
    // The box and its label both take the click, as in the game.
    return {box.x1 - 10, box.y1 - 5, 420, box.y2 + 5};
}

}  // namespace

void Game::enter_ritual() {
    ritual_.tab = 0;
    ritual_.cursor = 0;
    ritual_.first_row = 0;
    set_screen(Screen::Ritual);
}

void Game::refilter() {
    ritual_.visible.clear();
    const bool all = ritual_.filter_normal == ritual_.filter_deepnight;
    for (size_t i = 0; i < relics_.size(); ++i) {
        const bool deep = relics_[i].mode == "deepnight";
        if (all || (deep ? ritual_.filter_deepnight : ritual_.filter_normal)) {
            ritual_.visible.push_back(int(i));
        }
    }
    const int n = int(ritual_.visible.size());
    ritual_.cursor = std::clamp(ritual_.cursor, 0, std::max(0, n - 1));
    scroll_to_cursor();
}

void Game::scroll_to_cursor() {
    const int row = ritual_.cursor / GRID_COLUMNS;
    if (row < ritual_.first_row)
        ritual_.first_row = row;
    if (row >= ritual_.first_row + GRID_ROWS)
        ritual_.first_row = row - GRID_ROWS + 1;
}

void Game::clear_marks() {
    for (Relic& r : relics_) {
        if (!r.marked)
            continue;
        r.marked = false;
        emit_event({{"type", "unmarked"}, {"relic", r.id}, {"reason", "left the screen"}});
    }
}

void Game::sell_marked() {
    std::vector<Relic> kept;
    int sold = 0;
    for (Relic& r : relics_) {
        if (!r.marked) {
            kept.push_back(std::move(r));
            continue;
        }
        ++sold;
        currency_ += scenario_.sale_refund;
        emit_event({{"type", "sold"},
                    {"relic", r.id},
                    {"relic_data", relic_to_json(r)},
                    {"currency", currency_}});
    }
    relics_ = std::move(kept);
    emit_event({{"type", "sale"}, {"count", sold}, {"currency", currency_}});
    refilter();
}

void Game::ritual_key(const std::string& k) {
    Ritual& r = ritual_;
    switch (overlay_) {
        case Overlay::Sort:
            if (k == "f1")
                set_screen(Screen::Ritual, Overlay::Filter);
            if (k == "q" || k == "escape")
                set_screen(Screen::Ritual);
            return;
        case Overlay::Filter:
            if (k == "f1") {
                set_screen(Screen::Ritual, Overlay::Sort);
            } else if (k == "1") {
                r.pending_normal = r.pending_deepnight = false;
                emit_event({{"type", "filter_reset"}});
            } else if (k == "q") {
                r.filter_normal = r.pending_normal;
                r.filter_deepnight = r.pending_deepnight;
                r.cursor = 0;
                r.first_row = 0;
                refilter();
                emit_event({{"type", "filter_applied"},
                            {"normal", r.filter_normal},
                            {"deepnight", r.filter_deepnight},
                            {"relic_count", r.visible.size()}});
                set_screen(Screen::Ritual);
            } else if (k == "escape") {
                set_screen(Screen::Ritual);
            }
            return;
        case Overlay::SellConfirm:
            if (k == "f") {
                set_screen(Screen::Ritual);
                sell_marked();
            } else if (k == "q" || k == "escape") {
                set_screen(Screen::Ritual);
            }
            return;
        default:
            break;
    }

    const bool on_sell_tab = r.tab == r.sell_tab;
    const int n = int(r.visible.size());
    Relic* selected = n ? &relics_[r.visible[r.cursor]] : nullptr;
    if (k == "f2") {
        r.tab = (r.tab + 1) % int(r.tabs.size());
        emit_event({{"type", "tab"}, {"tab", r.tabs[r.tab]}});
    } else if (k == "f1") {
        r.tab = (r.tab + int(r.tabs.size()) - 1) % int(r.tabs.size());
        emit_event({{"type", "tab"}, {"tab", r.tabs[r.tab]}});
    } else if (k == "right" || k == "left") {
        r.cursor = std::clamp(r.cursor + (k == "right" ? 1 : -1), 0, std::max(0, n - 1));
        scroll_to_cursor();
    } else if (k == "4") {
        // The dialog opens on what was applied, not on an abandoned edit.
        r.pending_normal = r.filter_normal;
        r.pending_deepnight = r.filter_deepnight;
        set_screen(Screen::Ritual, scenario_.sort_dialog_first ? Overlay::Sort : Overlay::Filter);
    } else if (k == "f" && on_sell_tab && selected) {
        if (selected->marked) {
            selected->marked = false;
            emit_event({{"type", "unmarked"}, {"relic", selected->id}});
        } else if (selected->is_free()) {
            selected->marked = true;
            emit_event({{"type", "marked"}, {"relic", selected->id}});
            // The game moves on to the next relic by itself.
            if (r.cursor < n - 1)
                ++r.cursor;
            scroll_to_cursor();
        } else {
            message_ = "无法卖出该遗物";
        }
    } else if (k == "2" && selected) {
        if (selected->official || selected->marked) {
            message_ = "无法收藏该遗物";
            return;
        }
        selected->favorite = !selected->favorite;
        emit_event(
            {{"type", selected->favorite ? "favorited" : "unfavorited"}, {"relic", selected->id}});
    } else if (k == "3" && on_sell_tab) {
        if (marked_count() > 0)
            set_screen(Screen::Ritual, Overlay::SellConfirm);
    } else if (k == "escape") {
        set_screen(Screen::World);
    }
}

void Game::ritual_pointer(QPointF ref) {
    if (overlay_ != Overlay::None)
        return;
    for (int row = 0; row < GRID_ROWS; ++row) {
        for (int col = 0; col < GRID_COLUMNS; ++col) {
            const QPoint centre(FIRST_RELIC_POS.x() + col * GRID_PITCH,
                                FIRST_RELIC_POS.y() + row * GRID_PITCH);
            if (!contains(around(centre, GRID_PITCH, GRID_PITCH), ref))
                continue;
            const int index = (ritual_.first_row + row) * GRID_COLUMNS + col;
            if (index < int(ritual_.visible.size()))
                ritual_.cursor = index;
            return;
        }
    }
}

void Game::ritual_click(QPointF ref) {
    if (overlay_ != Overlay::Filter)
        return;
    if (contains(checkbox_row(NORMAL_CHECKBOX), ref)) {
        ritual_.pending_normal = !ritual_.pending_normal;
        emit_event({{"type", "checkbox"}, {"box", "normal"}, {"checked", ritual_.pending_normal}});
    } else if (contains(checkbox_row(DEEPNIGHT_CHECKBOX), ref)) {
        ritual_.pending_deepnight = !ritual_.pending_deepnight;
        emit_event(
            {{"type", "checkbox"}, {"box", "deepnight"}, {"checked", ritual_.pending_deepnight}});
    }
}

}  // namespace tessera::sim
