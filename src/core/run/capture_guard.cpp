#include "core/run/capture_guard.h"

#include "core/automation/failed_check_picture.h"
#include "core/automation/screen_layout.h"
#include "core/run/run_context.h"
#include "core/utils/console.h"

namespace tessera {
namespace {

// The whole picture, framed in the failure picture.
const Region WHOLE_PICTURE{0, 0, layout::BASE_WIDTH, layout::BASE_HEIGHT};

void fail_run(RunContext& run, const std::optional<Frame>& frame, const std::string& check_id,
              const std::string& reason) {
    report_failed_check(run, frame, WHOLE_PICTURE, check_id, "截图", reason);
    run.log(reason + "。" + CAPTURE_ADVICE, LogLevel::Error);
    run.fail(reason);
}

}  // namespace

void CaptureGuard::start(RunContext& run, platform::WindowHandle window) {
    auto& desktop = run.desktop();
    watch_ = FrameWatch();
    inputs_ = 0;
    failed_ = false;
    const platform::CaptureMethod wanted = desktop.capture_method();
    platform::CaptureChoice choice = desktop.choose_capture(window, wanted);
    for (const std::string& reason : choice.passed_over)
        run.log("未采用截图方式 " + reason, LogLevel::Warning);
    method_ = choice.method;
    if (method_.empty()) {
        std::optional<Frame> frame;
        if (choice.width > 0 && choice.height > 0 &&
            choice.bgrx.size() == std::size_t(choice.width) * choice.height * 4) {
            const platform::PixelRows rows{choice.width, choice.height,
                                           std::size_t(choice.width) * 4, choice.bgrx.data()};
            frame = Frame{to_bgr(rows), ReferenceScale::for_client(choice.width, choice.height),
                          std::chrono::steady_clock::now()};
        }
        const std::string wanted_name(platform::capture_method_name(wanted));
        fail_run(run, frame, "capture_method",
                 wanted == platform::CaptureMethod::Auto
                     ? "没有一种截图方式能读取游戏画面"
                     : "截图方式 " + wanted_name + " 无法读取游戏画面");
        return;
    }
    // Where there was nothing to choose, the line would only be noise in
    // every run's log.
    if (choice.only_way)
        console_line("[信息] 截图方式: " + method_);
    else
        run.log("截图方式: " + method_);
    if (const platform::Result<void> input = desktop.check_input_reaches(window); !input) {
        run.log(input.error(), LogLevel::Error);
        run.fail(input.error());
    }
}

bool CaptureGuard::check(RunContext& run, const Frame& frame) {
    if (failed_)
        return false;
    const FrameProblem problem = watch_.look(frame.pixels, frame.taken, inputs_);
    if (problem == FrameProblem::NONE)
        return true;
    const bool blank = problem == FrameProblem::BLANK;
    const std::string what = blank ? (is_dark_frame(frame.pixels) ? "截图全黑" : "截图为单一颜色")
                                   : "截图画面冻结（按键后画面始终不变）";
    fail_run(run, frame, blank ? "blank_frame" : "frozen_frame",
             what + "（截图方式: " + method_ + "）");
    failed_ = true;
    return false;
}

}  // namespace tessera
