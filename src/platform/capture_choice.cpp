#include "platform/capture_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/desktop.h"

namespace tessera::platform {
namespace {

struct MethodNames {
    CaptureMethod method;
    std::string_view name;
    std::string_view key;
};

constexpr MethodNames NAMES[] = {
    {CaptureMethod::Auto, "自动", "auto"},
    {CaptureMethod::Wgc, "WGC", "wgc"},
    {CaptureMethod::DesktopDuplication, "桌面复制", "desktop_duplication"},
    {CaptureMethod::Gdi, "GDI", "gdi"},
    {CaptureMethod::PrintWindow, "PrintWindow", "print_window"},
};

const MethodNames& names_of(CaptureMethod method) {
    return *std::find_if(std::begin(NAMES), std::end(NAMES),
                         [method](const MethodNames& names) { return names.method == method; });
}

// About 20 000 pixels on an even grid: enough to see a line of text, cheap
// on every look.
constexpr int SAMPLES_PER_SIDE = 160;
// A channel this far from the picture's mean counts as something drawn.
constexpr int DRAWN_DIFFERENCE = 16;
// Below this share of drawn pixels the picture is blank: a menu's text alone
// covers several per cent, a stray cursor or spinner far less.
constexpr double DRAWN_SHARE = 0.005;

template <typename Visit>
void visit_samples(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                   int pixel_bytes, Visit visit) {
    const int step_x = std::max(1, width / SAMPLES_PER_SIDE);
    const int step_y = std::max(1, height / SAMPLES_PER_SIDE);
    for (int y = 0; y < height; y += step_y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; x += step_x)
            visit(row + static_cast<std::size_t>(x) * pixel_bytes);
    }
}

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string_view capture_method_name(CaptureMethod method) {
    return names_of(method).name;
}

std::string_view capture_method_key(CaptureMethod method) {
    return names_of(method).key;
}

std::optional<CaptureMethod> capture_method_from_key(std::string_view key) {
    for (const MethodNames& names : NAMES) {
        if (names.key == key)
            return names.method;
    }
    return std::nullopt;
}

double mean_brightness(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                       int pixel_bytes) {
    double sum = 0;
    long count = 0;
    visit_samples(pixels, width, height, stride, pixel_bytes, [&](const std::uint8_t* p) {
        sum += (p[0] + p[1] + p[2]) / 3.0;
        ++count;
    });
    return count ? sum / count : 0.0;
}

bool is_blank_picture(const std::uint8_t* pixels, int width, int height, std::size_t stride,
                      int pixel_bytes) {
    if (width <= 0 || height <= 0)
        return true;
    double mean[3] = {0, 0, 0};
    long count = 0;
    visit_samples(pixels, width, height, stride, pixel_bytes, [&](const std::uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            mean[c] += p[c];
        ++count;
    });
    for (double& m : mean)
        m /= count;
    long drawn = 0;
    visit_samples(pixels, width, height, stride, pixel_bytes, [&](const std::uint8_t* p) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(p[c] - mean[c]) > DRAWN_DIFFERENCE) {
                ++drawn;
                return;
            }
        }
    });
    return drawn <= DRAWN_SHARE * count;
}

CaptureChoice choose_capture_method(CaptureMethod wanted, int width, int height,
                                    const std::function<Result<ScreenImage>(CaptureMethod)>& grab) {
    CaptureChoice choice;
    for (const CaptureMethod method : CAPTURE_METHODS) {
        if (method == CaptureMethod::Auto || (wanted != CaptureMethod::Auto && method != wanted))
            continue;
        const std::string name(capture_method_name(method));
        Result<ScreenImage> image = grab(method);
        if (!image) {
            choice.passed_over.push_back(name + ": " + image.error());
            continue;
        }
        choice.width = image->width;
        choice.height = image->height;
        choice.bgrx = std::move(image->bgrx);
        if (choice.width != width || choice.height != height) {
            choice.passed_over.push_back(name + ": 截图大小 " +
                                         size_text(choice.width, choice.height) + " 与客户区 " +
                                         size_text(width, height) + " 不符");
            continue;
        }
        const std::size_t stride = static_cast<std::size_t>(width) * 4;
        if (choice.bgrx.size() < stride * static_cast<std::size_t>(height)) {
            choice.passed_over.push_back(name + ": 截图数据不完整");
            continue;
        }
        if (is_blank_picture(choice.bgrx.data(), width, height, stride, 4)) {
            const bool dark =
                mean_brightness(choice.bgrx.data(), width, height, stride, 4) < DARK_MEAN;
            choice.passed_over.push_back(name + (dark ? ": 截图全黑" : ": 截图为单一颜色"));
            continue;
        }
        choice.method = name;
        break;
    }
    return choice;
}

}  // namespace tessera::platform
