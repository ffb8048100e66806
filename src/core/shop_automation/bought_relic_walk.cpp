#include "core/shop_automation/bought_relic_walk.h"

#include <utility>

#include "core/automation/screen_checks.h"

namespace tessera {

void BoughtRelicWalk::walk(std::optional<ClassificationResult> first_relic) {
    // While a relic's first picture settles, its lines are read ahead.
    const ChangeWorkScope read_ahead(tools_.settled, [this](const std::vector<cv::Mat>& areas) {
        tools_.reader.read_ahead(shop_affix_lines_in(areas[0], tools_.session.scale()));
    });
    Sale sale;
    const int batch_start = tally_.stats.total_purchased - BATCH;
    for (int place = 1; place <= BATCH; ++place) {
        if (!tools_.run.is_running() || tools_.session.end_run_if_gone("购买"))
            break;
        tools_.log("处理第 " + std::to_string(place) + "/10 个遗物");
        tools_.run.report_progress(batch_start + place, 0);
        bool stopped = false;
        ClassificationResult result;
        if (place == 1 && first_relic)
            result = std::move(*first_relic);
        else
            result = _read_relic(sale, stopped);
        if (stopped)
            break;  // the screen may not show this relic yet: nothing is judged
        if (!result.success) {
            tools_.log("OCR识别失败，跳过", LogLevel::Error);
            if (tools_.settled.press("right") == KeySend::NOT_SENT)
                break;
            continue;
        }
        if (!_keep_or_sell(result, batch_start + place, sale))
            break;
    }
    // The last sale shows as the screen after the last relic.
    if (sale.pending)
        _confirm_sale(sale, tools_.settled.capture());
}

bool BoughtRelicWalk::_keep_or_sell(const ClassificationResult& result, int number, Sale& sale) {
    for (const AffixRecord& affix : result.affixes)
        tools_.log(std::string("  [") + (affix.is_positive ? "正面" : "负面") + "] " +
                   affix.cleaned_text);
    if (shop_match_affixes(result, presets_, require_double_)) {
        ++tally_.stats.qualified;
        tools_.log("合格遗物，保留", LogLevel::Success);
        tally_.qualified.push_back({"", number, result.affixes});
    } else if (!result.unknown_affixes.empty()) {
        // A line that named no affix may be the one the presets want.
        ++tally_.stats.unqualified;
        tools_.log("有无法确认的词条，保留", LogLevel::Warning);
    } else {
        ++tally_.stats.unqualified;
        tools_.log("不合格遗物，出售");
        if (tools_.settled.press("3") == KeySend::NOT_SENT)
            return false;
        sale.pending = true;  // reported once the screen shows the sale
        return true;
    }
    if (tools_.settled.press("right") == KeySend::NOT_SENT)
        return false;
    tally_.report_stats();
    return true;
}

// A slow game may still show the purchase when the screen first holds still;
// a relic that cannot be read is looked at once more after the screen has
// changed again (or a second has passed), so only a truly unreadable one is
// skipped.
ClassificationResult BoughtRelicWalk::_read_relic(Sale& sale, bool& stopped) {
    const SettledFrame look = tools_.settled.capture();
    _confirm_sale(sale, look);
    stopped = look.stopped;
    if (stopped)
        return {};
    ClassificationResult result =
        tools_.reader.read_relic(shop_affix_lines(look.frame), mode_, tools_.unknown_affixes);
    if (result.success)
        return result;
    tools_.settled.key_sent();
    const SettledFrame later = tools_.settled.capture();
    stopped = later.stopped;
    return stopped ? result
                   : tools_.reader.read_relic(shop_affix_lines(later.frame), mode_,
                                              tools_.unknown_affixes);
}

// A sale counts once the next screen shows that the game moved on.
void BoughtRelicWalk::_confirm_sale(Sale& sale, const SettledFrame& look) {
    if (!sale.pending)
        return;
    sale.pending = false;
    if (look.frame && look.moved)
        ++tally_.stats.sold;
    tally_.report_stats();
}

}  // namespace tessera
