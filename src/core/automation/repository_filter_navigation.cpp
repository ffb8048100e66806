// The relic ritual screen: screen checks by OCR, the way to the sell tab, the
// relic filter dialog and the relic count.
#include <QString>

#include "core/automation/checkbox_reader.h"
#include "core/automation/failed_check_picture.h"
#include "core/automation/relic_count.h"
#include "core/automation/repository_filter.h"
#include "core/run/run_context.h"
#include "core/utils/console.h"

namespace tessera {

template <typename Check>
RepositoryFilter::Look RepositoryFilter::_look(Check check, const Region& region,
                                               const std::string& debug_name) {
    Look look{session_.look(), {region, black_image(), std::nullopt, false}};
    if (look.frame)
        look.reading = check(*look.frame, reader_);
    _save_debug_image(look.reading.image, debug_name);
    return look;
}

RepositoryFilter::Look RepositoryFilter::_look_for_ritual() {
    return _look(read_ritual_title, RITUAL_REGION, "ritual_region");
}

RepositoryFilter::Look RepositoryFilter::_look_for_sell_tab() {
    return _look(read_sell_tab, SELL_REGION, "sell_region");
}

bool RepositoryFilter::verify_ritual_interface() {
    if (!reader_) {
        console_line("[警告] OCR引擎未初始化，无法验证界面");
        return false;
    }
    return _look_for_ritual().reading.passed;
}

bool RepositoryFilter::verify_sell_interface() {
    if (!reader_) {
        console_line("[警告] OCR引擎未初始化，无法验证界面");
        return false;
    }
    return _look_for_sell_tab().reading.passed;
}

RepositoryFilter::Look RepositoryFilter::_navigate_to_sell(int max_attempts) {
    Look look;
    for (int attempt = 0; attempt < max_attempts && run_.is_running(); ++attempt) {
        if (!reader_) {
            console_line("[警告] OCR引擎未初始化，无法验证界面");
            return look;
        }
        look = _look_for_sell_tab();
        if (look.reading.passed)
            return look;
        _press("f2", 0.5);
        // The tab slides in; reading it at once would see the old one.
        run_.wait(0.3);
    }
    return look;
}

bool RepositoryFilter::enter_filter_interface() {
    _press("4", 0.3);
    run_.wait(0.5);
    return true;
}

RepositoryFilter::Look RepositoryFilter::_look_for_filter_dialog(int max_retry) {
    Look look;
    if (!reader_) {
        console_line("[警告] OCR引擎未初始化，无法验证筛选界面");
        return look;
    }
    for (int attempt = 1; attempt <= max_retry; ++attempt) {
        look = _look(read_filter_title, FILTER_TITLE_REGION, "filter_title_region");
        if (look.reading.text) {
            console_line("[调试] 筛选标题区域识别到: '" + *look.reading.text + "'");
            if (look.reading.passed) {
                console_line("[信息] 已确认在筛选界面");
                return look;
            }
        }
        // "4" may have opened the sort dialog; "f1" switches to the filter.
        console_line("[警告] 未检测到筛选界面，按F1切换 (尝试 " + std::to_string(attempt) + "/" +
                     std::to_string(max_retry) + ")");
        _press("f1", 0.3);
        run_.wait(0.5);
    }
    console_line("[错误] 无法进入筛选界面");
    return look;
}

bool RepositoryFilter::verify_filter_interface(int max_retry) {
    return _look_for_filter_dialog(max_retry).reading.passed;
}

bool RepositoryFilter::reset_filter() {
    _press("1", 0.3);
    return true;
}

bool RepositoryFilter::_read_checkbox(const cv::Mat& image, const CheckboxReading& reading,
                                      const std::string& debug_name) {
    _save_debug_image(image, debug_name);
    if (reading.inner_empty) {
        console_line("[警告] 勾选框内部区域为空，返回未勾选");
        return false;
    }
    console_line(
        "[调试] 勾选框尺寸: " + std::to_string(image.cols) + "x" + std::to_string(image.rows) +
        ", 内部区域尺寸: " + std::to_string(reading.inner_width) + "x" +
        std::to_string(reading.inner_height) + ", 平均灰度值: " + fixed(reading.mean_grey, 2));
    console_line(std::string("[调试] 判断结果: ") + (reading.checked ? "已勾选" : "未勾选") +
                 " (阈值=" + std::to_string(static_cast<int>(CHECKBOX_THRESHOLD)) + ")");
    return reading.checked;
}

std::pair<bool, bool> RepositoryFilter::detect_checkbox_state() {
    const auto frame = session_.look();
    // A failed look reads as two black boxes: nothing ticked.
    const FilterCheckboxes boxes =
        frame ? read_filter_checkboxes(*frame)
              : FilterCheckboxes{black_image(), black_image(), read_checkbox(black_image()),
                                 read_checkbox(black_image())};
    const bool normal = _read_checkbox(boxes.normal_image, boxes.normal, "normal_checkbox");
    const bool deep = _read_checkbox(boxes.deepnight_image, boxes.deepnight, "deepnight_checkbox");
    const auto word = [](bool checked) { return checked ? "True" : "False"; };
    console_line(std::string("[调试] 勾选框状态: 遗物=") + word(normal) +
                 ", 深层的遗物=" + word(deep));
    return {normal, deep};
}

void RepositoryFilter::click_checkbox(bool is_normal) {
    const Region& box = is_normal ? NORMAL_CHECKBOX : DEEPNIGHT_CHECKBOX;
    const Point centre{(box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2};
    if (const auto screen = session_.to_screen(centre)) {
        console_line(std::string("[调试] 点击 ") + (is_normal ? "遗物" : "深层的遗物") +
                     " 勾选框: 屏幕坐标=(" + std::to_string(screen->x) + ", " +
                     std::to_string(screen->y) + ")");
    }
    session_.click(centre);
    // The box redraws after the click; the next read must see the new state.
    run_.wait(0.5);
}

bool RepositoryFilter::adjust_filter_mode(RelicMode mode) {
    console_line(std::string("\n[筛选模式] ") + relic_mode_key(mode));
    const bool want_normal = mode == RelicMode::NORMAL;
    const bool want_deep = mode == RelicMode::DEEPNIGHT;
    const auto [normal, deep] = detect_checkbox_state();
    if (normal != want_normal)
        click_checkbox(true);
    if (deep != want_deep)
        click_checkbox(false);
    const auto [normal_after, deep_after] = detect_checkbox_state();
    if (normal_after == want_normal && deep_after == want_deep) {
        console_line("[结果] 筛选成功");
        return true;
    }
    console_line("[结果] 筛选失败");
    return false;
}

void RepositoryFilter::exit_filter_interface() {
    _press("q", 0.3);
    run_.wait(0.3);
}

void RepositoryFilter::move_to_first_relic() {
    const auto screen = session_.to_screen(FIRST_RELIC_POS);
    if (!screen) {
        console_line("[错误] 无法获取游戏窗口位置");
        return;
    }
    console_line("[信息] 移动光标到第一个遗物位置: 屏幕坐标=(" + std::to_string(screen->x) + ", " +
                 std::to_string(screen->y) + ")");
    session_.move_pointer(FIRST_RELIC_POS);
    run_.wait(0.3);
}

// A check that fails leaves a picture of what it read; one cut short by a
// stop or run without an engine has nothing to show.
bool RepositoryFilter::_failed_check(const Look& look, const char* check_id, const char* check) {
    if (reader_ && run_.is_running()) {
        report_failed_check(run_, look.frame, look.reading.region, check_id, check,
                            look.reading.text_read());
    }
    return false;
}

bool RepositoryFilter::apply_filter(RelicMode mode) {
    // A stop ends the pass between steps: its waits are cut short, and keys
    // sent without them would reach screens the game has not shown yet.
    const auto going = [this] { return run_.is_running(); };
    // A run opens its session as it starts; a filter pass of its own opens it here.
    if (!session_.is_open() && !session_.open())
        return false;
    if (!reader_)
        console_line("[警告] OCR引擎未初始化，无法验证界面");
    const Look ritual = reader_ ? _look_for_ritual() : Look{};
    if (!ritual.reading.passed)
        return _failed_check(ritual, "ritual", "遗物仪式界面");
    Look sell = _look_for_sell_tab();
    if (!sell.reading.passed)
        sell = _navigate_to_sell(10);
    if (!sell.reading.passed)
        return _failed_check(sell, "sell_tab", "卖出界面");
    if (!going())
        return false;
    enter_filter_interface();
    if (!going())
        return false;
    const Look filter = _look_for_filter_dialog(2);
    if (!filter.reading.passed)
        return _failed_check(filter, "filter_dialog", "筛选界面");
    reset_filter();
    if (!going())
        return false;
    if (!adjust_filter_mode(mode)) {
        exit_filter_interface();
        return false;
    }
    exit_filter_interface();
    if (!going())
        return false;
    move_to_first_relic();
    return going();
}

void RepositoryFilter::_press(const std::string& key, double seconds) {
    session_.press_key(key);
    run_.wait(seconds);
}

Result<int> RepositoryFilter::detect_relic_count() {
    const auto failed = [](const std::string& level, const std::string& reason) {
        console_line("[" + level + "] " + reason);
        return Result<int>::fail(reason);
    };
    if (!reader_)
        return failed("警告", "OCR引擎未初始化，无法检测遗物数量");
    const auto raw = _look(read_relic_count, COUNT_REGION, "count_region").reading.text;
    if (!raw)
        return failed("警告", "遗物数量识别失败");
    const std::string text = QString::fromStdString(*raw).trimmed().toStdString();
    console_line("[调试] 识别到的文本: '" + text + "'");
    const RelicCountParse parsed = parse_relic_count(text);
    switch (parsed.status) {
        case RelicCountParse::Status::Ok:
            console_line("[信息] 检测到遗物数量: " + std::to_string(parsed.count));
            return Result<int>::ok(parsed.count);
        case RelicCountParse::Status::NoDigits:
            return failed("警告", "未能从文本中提取数字");
        case RelicCountParse::Status::Invalid:
            break;
    }
    return failed("错误", "解析遗物数量失败: " + parsed.error);
}

}  // namespace tessera
