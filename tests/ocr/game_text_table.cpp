#include "game_text_table.h"

#include <QPainter>
#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <set>
#include <sstream>

#include "core/automation/screen_checks.h"
#include "game.h"
#include "paint.h"
#include "scenario.h"

namespace tessera::test {

namespace {

bool two_lines(const RelicEffect& effect) {
    return effect.game_text.find("\\n") != std::string::npos;
}

cv::Mat draw(const sim::Game& game, QSize client, const sim::Assets& assets) {
    QImage image(client, QImage::Format_RGB888);
    {
        QPainter painter(&image);
        sim::FramePainter(painter, client, assets).paint(game);
    }
    cv::Mat rgb(image.height(), image.width(), CV_8UC3, image.bits(), image.bytesPerLine());
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

}  // namespace

std::vector<TableRelic> game_text_table(const EffectCatalogue& catalogue) {
    std::vector<const RelicEffect*> normal, blessings, curses;
    std::set<std::string> seen;
    for (const RelicEffect& effect : catalogue.effects()) {
        if (effect.list == EFFECT_LIST_NORMAL)
            normal.push_back(&effect);
        else if (effect.list == EFFECT_LIST_DEEPNIGHT && seen.insert(effect.entry).second)
            blessings.push_back(&effect);
        else if (effect.list == EFFECT_LIST_CURSE)
            curses.push_back(&effect);
    }
    std::vector<TableRelic> relics;
    std::vector<nlohmann::json> relic_slots;
    auto next_slot = [&](RelicMode mode) -> TableRelic& {
        if (relics.empty() || relics.back().mode != mode || relic_slots.back().size() == 3) {
            relics.push_back({mode, "", {}});
            relic_slots.push_back(nlohmann::json::array());
        }
        return relics.back();
    };
    for (const RelicEffect* effect : normal) {
        next_slot(RelicMode::NORMAL).expected.emplace_back(effect->entry, true);
        relic_slots.back().push_back(shown_text(*effect));
    }
    // Each blessing carries the next curse in turn, so every curse is drawn.
    size_t next_curse = 0;
    for (const RelicEffect* effect : blessings) {
        TableRelic& relic = next_slot(RelicMode::DEEPNIGHT);
        relic.expected.emplace_back(effect->entry, true);
        if (two_lines(*effect) || curses.empty()) {
            relic_slots.back().push_back(shown_text(*effect));  // both of its slot's lines
            continue;
        }
        const RelicEffect* curse = curses[next_curse++ % curses.size()];
        relic_slots.back().push_back(
            nlohmann::json::array({shown_text(*effect), shown_text(*curse)}));
        relic.expected.emplace_back(curse->entry, false);
    }
    for (size_t i = 0; i < relics.size(); ++i)
        relics[i].slots_json = relic_slots[i].dump();
    return relics;
}

TableRead read_game_text_table(OCREngine& engine, const std::vector<TableRelic>& relics,
                               QSize client, const std::string& data_dir) {
    TableRead table;
    sim::Assets assets;
    table.error = assets.load(QString::fromStdString(data_dir), "Noto Sans CJK SC");
    if (!table.error.empty())
        return table;
    const std::string at = std::to_string(client.width()) + "x" + std::to_string(client.height());
    std::ostringstream misses;
    for (const TableRelic& relic : relics) {
        table.effects += relic.expected.size();
        const std::string scenario =
            std::string(
                R"({"start_screen": "ritual", "input_latency_ms": 0, "relics": [{"mode": ")") +
            relic_mode_key(relic.mode) + R"(", "state": "Light", "affixes": )" + relic.slots_json +
            "}]}";
        const sim::ScenarioResult parsed = sim::parse_scenario(scenario, "/tmp", data_dir);
        if (!parsed.error.empty()) {
            table.error = parsed.error;
            return table;
        }
        const sim::Game game(
            parsed.scenario, [](int, std::function<void()> task) { task(); }, nullptr);
        const cv::Mat pixels = draw(game, client, assets);
        const Frame frame{pixels, ReferenceScale::for_client(client.width(), client.height()), {}};

        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const ClassificationResult result =
            engine.recognize_with_classification_from_lines(relic_affix_lines(frame), relic.mode);
        std::cout.rdbuf(previous);

        std::vector<std::pair<std::string, bool>> read;
        for (const AffixRecord& affix : result.affixes)
            read.emplace_back(affix.cleaned_text, affix.is_positive);
        if (read == relic.expected)
            continue;
        for (const auto& entry : relic.expected) {
            if (std::find(read.begin(), read.end(), entry) == read.end()) {
                ++table.missed;
                misses << "  " << at << " " << relic_mode_key(relic.mode) << ": " << entry.first
                       << (entry.second ? "" : " (curse)") << "\n";
            }
        }
        misses << "    read:";
        for (const auto& [text, positive] : read)
            misses << " [" << (positive ? "" : "-") << text << "]";
        for (const auto& text : result.unknown_affixes)
            misses << " unknown [" << text << "]";
        misses << "\n";
        // What the corrector made of the lines it kept no affix of.
        std::istringstream lines(console.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("[存疑]") != std::string::npos ||
                line.find("[保留]") != std::string::npos)
                misses << "  " << line << "\n";
        }
    }
    table.misses = misses.str();
    return table;
}

}  // namespace tessera::test
