#include "scenario.h"

#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/utils/path_text.h"

namespace tessera::sim {

namespace {

namespace fs = std::filesystem;

const std::set<std::string> SCENARIO_KEYS = {
    "client_size",  "start_screen", "font",          "input_latency_ms",    "loading_ms",
    "currency",     "relic_price",  "sale_refund",   "sell_tab_presses",    "sort_dialog_first",
    "filter",       "relics",       "shop_stock",    "shop_scroll_presses", "save_file",
    "game_version", "icon_cup",     "icon_bookmark", "template_relic",      "resize"};

constexpr const char* EFFECTS_FILE = "relic_effects.tsv";

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// First key of `object` outside `allowed`, as an error text; empty when none.
std::string unknown_key(const Json& object, const std::set<std::string>& allowed,
                        const std::string& where) {
    for (const auto& [key, value] : object.items()) {
        if (!allowed.count(key)) {
            return "未知的键 " + quoted(key) + (where.empty() ? "" : "（位于 " + where + "）");
        }
    }
    return {};
}

bool read_int(const Json& object, const char* key, long long min, long long max, long long& out,
              std::string& error) {
    if (!object.contains(key))
        return true;
    const Json& v = object[key];
    if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) {
        error = std::string(key) + " 必须是 " + std::to_string(min) + " 到 " + std::to_string(max) +
                " 之间的整数";
        return false;
    }
    out = v.get<long long>();
    return true;
}

bool read_int(const Json& object, const char* key, long long min, long long max, int& out,
              std::string& error) {
    long long value = out;
    if (!read_int(object, key, min, max, value, error))
        return false;
    out = int(value);
    return true;
}

bool read_bool(const Json& object, const char* key, bool& out, std::string& error,
               const std::string& where) {
    if (!object.contains(key))
        return true;
    if (!object[key].is_boolean()) {
        error = where + key + " 必须是 true 或 false";
        return false;
    }
    out = object[key].get<bool>();
    return true;
}

bool read_string(const Json& object, const char* key, std::string& out, std::string& error) {
    if (!object.contains(key))
        return true;
    if (!object[key].is_string() || object[key].get<std::string>().empty()) {
        error = std::string(key) + " 必须是非空文本";
        return false;
    }
    out = object[key].get<std::string>();
    return true;
}

bool read_stock(const Json& value, const std::string& where, EffectTexts& effects,
                std::vector<std::vector<AffixSlot>>& out, std::string& error) {
    if (!value.is_array()) {
        error = where + " 必须是词条组的列表";
        return false;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        auto slot_list =
            parse_affixes(value[i], where + "[" + std::to_string(i) + "]", &effects, error);
        if (!error.empty())
            return false;
        out.push_back(std::move(slot_list));
    }
    return true;
}

bool read_client_size(const Json& v, QSize& out, std::string& error,
                      const std::string& key = "client_size") {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
        v[0].get<int>() < 320 || v[1].get<int>() < 180 || v[0].get<int>() > 7680 ||
        v[1].get<int>() > 4320) {
        error = key + " 必须是 [宽, 高]，宽 320 到 7680，高 180 到 4320";
        return false;
    }
    out = QSize(v[0].get<int>(), v[1].get<int>());
    return true;
}

bool read_resize(const Json& v, std::optional<ScenarioResize>& out, std::string& error) {
    if (!v.is_object()) {
        error = "resize 必须是对象";
        return false;
    }
    if (!(error = unknown_key(v, {"key", "press", "size"}, "resize")).empty())
        return false;
    ScenarioResize resize;
    if (!v.contains("key") || !v.contains("size")) {
        error = "resize 必须有 key 和 size";
        return false;
    }
    if (!read_string(v, "key", resize.key, error) ||
        !read_int(v, "press", 1, 100000, resize.press, error) ||
        !read_client_size(v["size"], resize.size, error, "resize.size"))
        return false;
    out = resize;
    return true;
}

// "${NAME}" becomes the environment variable NAME, so a scenario can put the
// save where the bot looks for it (below APPDATA) on any machine.
bool expand_environment(std::string& text, std::string& error) {
    std::string out;
    size_t at = 0;
    while (true) {
        const size_t start = text.find("${", at);
        if (start == std::string::npos)
            break;
        const size_t end = text.find('}', start);
        if (end == std::string::npos) {
            error = "save_file 中的 ${ 没有闭合";
            return false;
        }
        const std::string name = text.substr(start + 2, end - start - 2);
        // Qt reads the wide environment on Windows, where a user folder
        // may hold names outside the ANSI code page.
        const std::string value = qEnvironmentVariable(name.c_str()).toStdString();
        if (value.empty()) {
            error = "save_file 引用的环境变量未设置: " + name;
            return false;
        }
        out += text.substr(at, start - at) + value;
        at = end + 1;
    }
    text = out + text.substr(at);
    return true;
}

// A picture the scenario brings along, relative to its folder. That it can
// be decoded is checked where it is loaded (Assets::load).
bool read_picture(const Json& object, const char* key, const std::string& base_dir,
                  std::string& out, std::string& error) {
    if (!read_string(object, key, out, error))
        return false;
    if (out.empty())
        return true;
    fs::path p = path_from_utf8(out);
    if (p.is_relative())
        p = path_from_utf8(base_dir) / p;
    out = utf8_from_path(p.lexically_normal());
    std::error_code ignored;
    if (!fs::is_regular_file(p, ignored)) {
        error = std::string(key) + " 指向的图片不存在: " + out;
        return false;
    }
    return true;
}

// One line of a slot: a text as written, or an effect ID shown in the game's words.
bool read_line(const Json& line, const std::string& at, EffectTexts::Place place,
               EffectTexts* effects, std::string& out, std::string& error) {
    if (line.is_string()) {
        out = line.get<std::string>();
        return true;
    }
    if (!effects) {
        error = at + " 是效果 ID，这里的词条只能是文本";
        return false;
    }
    out = effects->shown(line.get<long long>(), place, at, error);
    return error.empty();
}

}  // namespace

std::vector<AffixSlot> parse_affixes(const Json& value, const std::string& where,
                                     EffectTexts* effects, std::string& error) {
    std::vector<AffixSlot> slot_list;
    if (!value.is_array() || value.size() > 3) {
        error = where + " 必须是最多三个词条槽的列表";
        return {};
    }
    for (size_t i = 0; i < value.size(); ++i) {
        const Json& slot = value[i];
        const std::string at = where + "[" + std::to_string(i) + "]";
        AffixSlot parsed;
        std::string line;
        if (slot.is_string() || slot.is_number_integer()) {
            if (!read_line(slot, at, EffectTexts::Place::FirstLine, effects, line, error))
                return {};
            parsed.lines.push_back(line);
        } else if (slot.is_array() && !slot.empty() && slot.size() <= 2) {
            for (size_t j = 0; j < slot.size(); ++j) {
                const std::string line_at = at + "[" + std::to_string(j) + "]";
                if (!slot[j].is_string() && !slot[j].is_number_integer()) {
                    error = line_at + " 必须是文本或效果 ID";
                    return {};
                }
                const auto place =
                    j == 0 ? EffectTexts::Place::FirstLine : EffectTexts::Place::CurseLine;
                if (!read_line(slot[j], line_at, place, effects, line, error))
                    return {};
                parsed.lines.push_back(line);
            }
            if (parsed.lines.size() == 2 && parsed.lines[0].find('\n') != std::string::npos) {
                error = at + " 的第一行已占满两行，下面放不下第二行";
                return {};
            }
        } else {
            error = at + " 必须是一行文本或效果 ID，或一到两行的列表";
            return {};
        }
        slot_list.push_back(std::move(parsed));
    }
    return slot_list;
}

Json affixes_to_json(const std::vector<AffixSlot>& slot_list) {
    Json out = Json::array();
    for (const AffixSlot& slot : slot_list) {
        if (slot.lines.size() == 1) {
            out.push_back(slot.lines[0]);
        } else {
            out.push_back(slot.lines);
        }
    }
    return out;
}

Json relic_to_json(const Relic& relic) {
    Json out;
    out["name"] = relic.name;
    out["mode"] = relic.mode;
    out["state"] = relic.state();
    out["affixes"] = affixes_to_json(relic.affixes);
    return out;
}

bool relic_from_json(const Json& value, const std::string& where, EffectTexts* effects,
                     Relic& relic, std::string& error) {
    if (!value.is_object()) {
        error = where + " 必须是对象";
        return false;
    }
    error = unknown_key(value, {"name", "mode", "state", "affixes"}, where);
    if (!error.empty())
        return false;
    if (value.contains("name")) {
        if (!value["name"].is_string()) {
            error = where + ".name 必须是文本";
            return false;
        }
        relic.name = value["name"].get<std::string>();
    }
    relic.mode = value.value("mode", std::string("normal"));
    if (relic.mode != "normal" && relic.mode != "deepnight") {
        error = where + ".mode 必须是 \"normal\" 或 \"deepnight\"";
        return false;
    }
    const std::string state = value.contains("state") && value["state"].is_string()
                                  ? value["state"].get<std::string>()
                                  : (value.contains("state") ? "?" : "Light");
    if (state == "O") {
        relic.official = true;
    } else if (state == "E" || state == "F" || state == "FE" || state == "Light") {
        relic.equipped = state.find('E') != std::string::npos;
        relic.favorite = state.find('F') != std::string::npos;
    } else {
        error = where + ".state 必须是 \"Light\"、\"F\"、\"E\"、\"FE\" 或 \"O\"";
        return false;
    }
    if (value.contains("affixes")) {
        relic.affixes = parse_affixes(value["affixes"], where + ".affixes", effects, error);
        if (!error.empty())
            return false;
    }
    if (relic.name.empty())
        relic.name = relic.mode == "deepnight" ? "深夜遗物" : "遗物";
    return true;
}

ScenarioResult parse_scenario(const std::string& text, const std::string& base_dir,
                              const std::string& data_dir) {
    ScenarioResult result;
    EffectTexts effects(utf8_from_path(path_from_utf8(data_dir) / EFFECTS_FILE));
    Scenario& s = result.scenario;
    std::string& error = result.error;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("不是有效的 JSON: ") + e.what();
        return result;
    }
    if (!root.is_object()) {
        error = "场景文件的顶层必须是对象";
        return result;
    }
    if (!(error = unknown_key(root, SCENARIO_KEYS, "")).empty())
        return result;

    if (root.contains("client_size") &&
        !read_client_size(root["client_size"], s.client_size, error))
        return result;
    if (root.contains("resize") && !read_resize(root["resize"], s.resize, error))
        return result;
    if (!read_string(root, "start_screen", s.start_screen, error))
        return result;
    if (s.start_screen != "ritual" && s.start_screen != "merchant" && s.start_screen != "world" &&
        s.start_screen != "title") {
        error = "start_screen 必须是 \"ritual\"、\"merchant\"、\"world\" 或 \"title\"";
        return result;
    }
    if (!read_string(root, "font", s.font, error) ||
        !read_string(root, "game_version", s.game_version, error) ||
        !read_int(root, "input_latency_ms", 0, 5000, s.input_latency_ms, error) ||
        !read_int(root, "loading_ms", 0, 60000, s.loading_ms, error) ||
        !read_int(root, "currency", 0, 999999999, s.currency, error) ||
        !read_int(root, "relic_price", 0, 99999999, s.relic_price, error) ||
        !read_int(root, "sale_refund", 0, 99999999, s.sale_refund, error) ||
        !read_int(root, "sell_tab_presses", 0, 7, s.sell_tab_presses, error) ||
        !read_int(root, "shop_scroll_presses", 1, 19, s.shop_scroll_presses, error) ||
        !read_bool(root, "sort_dialog_first", s.sort_dialog_first, error, "")) {
        return result;
    }
    if (root.contains("filter")) {
        const Json& f = root["filter"];
        if (!f.is_object()) {
            error = "filter 必须是对象";
            return result;
        }
        if (!(error = unknown_key(f, {"normal", "deepnight"}, "filter")).empty() ||
            !read_bool(f, "normal", s.filter_normal, error, "filter.") ||
            !read_bool(f, "deepnight", s.filter_deepnight, error, "filter.")) {
            return result;
        }
    }
    if (root.contains("relics")) {
        const Json& relics = root["relics"];
        if (!relics.is_array()) {
            error = "relics 必须是列表";
            return result;
        }
        for (size_t i = 0; i < relics.size(); ++i) {
            Relic relic;
            relic.id = int(i) + 1;
            if (!relic_from_json(relics[i], "relics[" + std::to_string(i) + "]", &effects, relic,
                                 error))
                return result;
            s.relics.push_back(std::move(relic));
        }
    }
    if (root.contains("shop_stock")) {
        const Json& stock = root["shop_stock"];
        if (!stock.is_object()) {
            error = "shop_stock 必须是对象";
            return result;
        }
        if (!(error = unknown_key(stock, {"normal", "deepnight"}, "shop_stock")).empty())
            return result;
        if (stock.contains("normal") &&
            !read_stock(stock["normal"], "shop_stock.normal", effects, s.stock_normal, error))
            return result;
        if (stock.contains("deepnight") && !read_stock(stock["deepnight"], "shop_stock.deepnight",
                                                       effects, s.stock_deepnight, error))
            return result;
    }
    if (!read_picture(root, "icon_cup", base_dir, s.pictures.cup, error) ||
        !read_picture(root, "icon_bookmark", base_dir, s.pictures.bookmark, error) ||
        !read_picture(root, "template_relic", base_dir, s.pictures.relic_goods, error))
        return result;
    if (!read_string(root, "save_file", s.save_file, error))
        return result;
    if (!s.save_file.empty()) {
        if (!expand_environment(s.save_file, error))
            return result;
        fs::path p = path_from_utf8(s.save_file);
        if (p.is_relative())
            p = path_from_utf8(base_dir) / p;
        s.save_file = utf8_from_path(p.lexically_normal());
    }
    return result;
}

ScenarioResult load_scenario(const std::string& path, const std::string& data_dir) {
    std::ifstream in(path_from_utf8(path), std::ios::binary);
    if (!in) {
        ScenarioResult result;
        result.error = "无法读取场景文件: " + path;
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const fs::path dir = fs::absolute(path_from_utf8(path)).parent_path();
    return parse_scenario(text.str(), utf8_from_path(dir), data_dir);
}

}  // namespace tessera::sim
