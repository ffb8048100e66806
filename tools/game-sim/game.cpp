#include "game.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tessera::sim {

const char* screen_name(Screen s) {
    switch (s) {
        case Screen::Title:
            return "title";
        case Screen::Loading:
            return "loading";
        case Screen::World:
            return "world";
        case Screen::Menu:
            return "menu";
        case Screen::Pause:
            return "pause";
        case Screen::Merchant:
            return "merchant";
        case Screen::Ritual:
            return "ritual";
    }
    return "?";
}

const char* overlay_name(Overlay o) {
    switch (o) {
        case Overlay::None:
            return "none";
        case Overlay::Sort:
            return "sort";
        case Overlay::Filter:
            return "filter";
        case Overlay::SellConfirm:
            return "sell_confirm";
        case Overlay::Purchase:
            return "purchase";
        case Overlay::Animation:
            return "animation";
        case Overlay::Results:
            return "results";
        case Overlay::Summary:
            return "summary";
        case Overlay::QuitPage:
            return "quit_page";
        case Overlay::QuitConfirm:
            return "quit_confirm";
    }
    return "?";
}

Game::Game(const Scenario& scenario, Scheduler scheduler, EventSink sink)
    : scenario_(scenario), schedule_(std::move(scheduler)), sink_(std::move(sink)) {
    currency_ = scenario_.currency;
    relics_ = scenario_.relics;
    for (Relic& r : relics_)
        r.id = next_id_++;

    // Enough tabs that the sell tab is exactly `sell_tab_presses` "f2" away.
    static const std::vector<std::string> other_tabs = {"整理", "装备", "合成", "图鉴",
                                                        "分解", "强化", "鉴定", "收藏"};
    ritual_.sell_tab = scenario_.sell_tab_presses;
    const int tab_count = std::max(4, ritual_.sell_tab + 1);
    for (int i = 0, other = 0; i < tab_count; ++i) {
        ritual_.tabs.push_back(i == ritual_.sell_tab ? "卖出" : other_tabs[other++ % 8]);
    }
    ritual_.filter_normal = ritual_.pending_normal = scenario_.filter_normal;
    ritual_.filter_deepnight = ritual_.pending_deepnight = scenario_.filter_deepnight;
    refilter();

    // "up" walks the goods list upwards and wraps to the bottom, so the relic
    // goods sit `shop_scroll_presses` rows above the end.
    merchant_.rows = std::max(8, scenario_.shop_scroll_presses + 3);
    merchant_.relic_row = merchant_.rows - scenario_.shop_scroll_presses;

    const std::string& start = scenario_.start_screen;
    screen_ = start == "title"      ? Screen::Title
              : start == "merchant" ? Screen::Merchant
              : start == "world"    ? Screen::World
                                    : Screen::Ritual;
}

void Game::emit_event(Json event) {
    if (sink_)
        sink_(std::move(event));
}

void Game::set_screen(Screen screen, Overlay overlay) {
    const bool changed = screen != screen_ || overlay != overlay_;
    if (screen_ == Screen::Ritual && screen != Screen::Ritual)
        clear_marks();
    screen_ = screen;
    overlay_ = overlay;
    if (changed) {
        emit_event({{"type", "screen"},
                    {"screen", screen_name(screen)},
                    {"overlay", overlay_name(overlay)}});
    }
}

void Game::key(const std::string& k) {
    message_.clear();
    switch (screen_) {
        case Screen::Ritual:
            ritual_key(k);
            break;
        case Screen::Merchant:
            merchant_key(k);
            break;
        default:
            system_key(k);
            break;
    }
}

void Game::pointer(QPointF ref) {
    pointer_ = ref;
    if (screen_ == Screen::Ritual) {
        ritual_pointer(ref);
    } else if (screen_ == Screen::Menu) {
        const int entry = menu_entry_at(ref);
        if (entry >= 0)
            menu_selected_ = entry;
    }
}

void Game::click(QPointF ref) {
    pointer(ref);
    if (screen_ == Screen::Ritual)
        ritual_click(ref);
}

const Relic* Game::selected_relic() const {
    if (ritual_.visible.empty())
        return nullptr;
    return &relics_[ritual_.visible[ritual_.cursor]];
}

int Game::marked_count() const {
    int n = 0;
    for (const Relic& r : relics_)
        n += r.marked ? 1 : 0;
    return n;
}

Json Game::snapshot() const {
    Json s;
    s["screen"] = screen_name(screen_);
    s["overlay"] = overlay_name(overlay_);
    s["currency"] = currency_;
    s["tab"] = ritual_.tabs[ritual_.tab];
    s["filter"] = {{"normal", ritual_.filter_normal}, {"deepnight", ritual_.filter_deepnight}};
    s["relic_count"] = ritual_.visible.size();
    const Relic* selected = selected_relic();
    s["selected_relic"] = selected ? Json(selected->id) : Json(nullptr);
    Json inventory = Json::array();
    for (const Relic& r : relics_) {
        Json j{{"id", r.id}};
        j.update(relic_to_json(r));
        j["marked"] = r.marked;
        inventory.push_back(std::move(j));
    }
    s["inventory"] = std::move(inventory);
    return s;
}

bool Game::write_save() {
    const std::string& path = scenario_.save_file;
    if (path.empty()) {
        emit_event({{"type", "save_skipped"}, {"reason", "no save_file"}});
        return false;
    }
    Json save{{"format", "tessera-game-sim-save"}, {"version", 1}, {"currency", currency_}};
    save["relics"] = Json::array();
    for (const Relic& r : relics_)
        save["relics"].push_back(relic_to_json(r));
    const QString file = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    const std::string text = save.dump(2) + "\n";
    const bool ok = out.open(QIODevice::WriteOnly) &&
                    out.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
                    out.commit();
    emit_event({{"type", ok ? "save_written" : "save_write_failed"},
                {"path", path},
                {"currency", currency_},
                {"relics", relics_.size()}});
    return ok;
}

bool Game::load_save() {
    const std::string& path = scenario_.save_file;
    if (path.empty())
        return true;  // nothing to read: keep playing what is there
    auto fail = [&](const std::string& why) {
        message_ = "存档读取失败";
        emit_event({{"type", "save_load_failed"}, {"path", path}, {"error", why}});
        return false;
    };
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly))
        return fail("cannot open");
    Json save;
    try {
        save = Json::parse(in.readAll().toStdString());
    } catch (const std::exception& e) {
        return fail(std::string("not JSON: ") + e.what());
    }
    if (!save.is_object() || save.value("format", "") != "tessera-game-sim-save" ||
        !save.contains("currency") || !save["currency"].is_number_integer() ||
        !save.contains("relics") || !save["relics"].is_array()) {
        return fail("not a simulator save");
    }
    std::vector<Relic> relics;
    int next_id = next_id_;
    for (size_t i = 0; i < save["relics"].size(); ++i) {
        Relic r;
        std::string error;
        // The save holds what the screen showed: texts, never effect IDs.
        if (!relic_from_json(save["relics"][i], "relics[" + std::to_string(i) + "]", nullptr, r,
                             error))
            return fail(error);
        r.id = next_id++;
        relics.push_back(std::move(r));
    }
    relics_ = std::move(relics);
    next_id_ = next_id;
    currency_ = save["currency"].get<long long>();
    refilter();
    emit_event({{"type", "save_loaded"},
                {"path", path},
                {"currency", currency_},
                {"relics", relics_.size()}});
    return true;
}

}  // namespace tessera::sim
