// The merchant: the goods list, buying ten relics, and the walk through the
// bought relics where each one is kept or sold.
#include "game.h"
#include "layout.h"

namespace tessera::sim {

namespace {

// Without a skip the purchase animation ends by itself.
constexpr int ANIMATION_MS = 2500;

}  // namespace

void Game::enter_merchant() {
    merchant_.selected_row = 0;  // the list always opens at its top
    set_screen(Screen::Merchant);
}

bool Game::goods_at(QPointF ref, int& row, int& column) const {
    for (int k = 0; k < GOODS_VISIBLE_ROWS; ++k) {
        for (int c = 0; c < int(RELIC_PURCHASE_COORDS.size()); ++c) {
            const QPoint centre(RELIC_PURCHASE_COORDS[c].x(), GOODS_ROW_Y - k * GOODS_PITCH);
            if (!contains(around(centre, GOODS_TILE, GOODS_TILE), ref))
                continue;
            row =
                (merchant_.selected_row - k + merchant_.rows * GOODS_VISIBLE_ROWS) % merchant_.rows;
            column = c;
            return true;
        }
    }
    return false;
}

void Game::confirm_purchase() {
    Merchant& m = merchant_;
    const long long cost = scenario_.relic_price * m.quantity;
    if (currency_ < cost) {
        message_ = "暗痕不足";
        emit_event({{"type", "purchase_refused"}, {"cost", cost}, {"currency", currency_}});
        return;
    }
    currency_ -= cost;
    const std::string mode = good_mode(m.good);
    const auto& stock = mode == "normal" ? scenario_.stock_normal : scenario_.stock_deepnight;
    size_t& next = mode == "normal" ? stock_next_normal_ : stock_next_deepnight_;
    m.bought.clear();
    m.result = 0;
    for (int i = 0; i < m.quantity; ++i) {
        Relic r;
        r.id = next_id_++;
        r.mode = mode;
        r.name = mode == "deepnight" ? "深夜遗物" : "遗物";
        if (!stock.empty())
            r.affixes = stock[next++ % stock.size()];
        relics_.push_back(r);
        m.bought.push_back(r);
        emit_event({{"type", "bought"},
                    {"relic", r.id},
                    {"relic_data", relic_to_json(r)},
                    {"version", good_version(m.good)}});
    }
    emit_event(
        {{"type", "purchase"}, {"count", m.quantity}, {"cost", cost}, {"currency", currency_}});
    refilter();
    set_screen(Screen::Merchant, Overlay::Animation);
    const int token = ++m.animation_token;
    schedule_(ANIMATION_MS, [this, token] {
        if (overlay_ == Overlay::Animation && merchant_.animation_token == token) {
            set_screen(Screen::Merchant, Overlay::Results);
        }
    });
}

void Game::next_result() {
    Merchant& m = merchant_;
    if (++m.result >= int(m.bought.size())) {
        set_screen(Screen::Merchant, Overlay::Summary);
    }
}

void Game::merchant_key(const std::string& k) {
    Merchant& m = merchant_;
    switch (overlay_) {
        case Overlay::None: {
            if (k == "up") {
                m.selected_row = (m.selected_row + m.rows - 1) % m.rows;
            } else if (k == "down") {
                m.selected_row = (m.selected_row + 1) % m.rows;
            } else if (k == "f") {
                int row = 0, column = 0;
                if (goods_at(pointer_, row, column) && row == m.relic_row) {
                    m.good = column;
                    m.quantity = 1;
                    set_screen(Screen::Merchant, Overlay::Purchase);
                }
            } else if (k == "q" || k == "escape") {
                set_screen(Screen::World);
            }
            return;
        }
        case Overlay::Purchase:
            if (k == "f2") {
                m.quantity = 10;
            } else if (k == "f") {
                confirm_purchase();
            } else if (k == "q" || k == "escape") {
                set_screen(Screen::Merchant);
            }
            return;
        case Overlay::Animation:
            if (k == "f")
                set_screen(Screen::Merchant, Overlay::Results);
            return;
        case Overlay::Results: {
            const Relic& shown = m.bought[m.result];
            if (k == "right") {
                emit_event({{"type", "kept"}, {"relic", shown.id}});
                next_result();
            } else if (k == "3") {
                const int id = shown.id;
                std::erase_if(relics_, [id](const Relic& r) { return r.id == id; });
                currency_ += scenario_.sale_refund;
                emit_event({{"type", "sold"},
                            {"relic", id},
                            {"relic_data", relic_to_json(shown)},
                            {"currency", currency_}});
                refilter();
                next_result();
            }
            return;
        }
        case Overlay::Summary:
            // Back to the goods; the pointer has not moved, so "f" buys again.
            if (k == "f")
                set_screen(Screen::Merchant);
            return;
        default:
            return;
    }
}

}  // namespace tessera::sim
