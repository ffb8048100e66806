#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/automation/frame.h"
#include "core/automation/reference_layout.h"
#include "core/automation/screen_layout.h"
#include "core/run/capture_guard.h"
#include "platform/desktop.h"

namespace tessera {

class RunContext;

// What became of one key press or click.
enum class KeySend {
    SENT,         // the game had the keyboard before and after
    NOT_SENT,     // stopped while the game was in the background, its window is gone, or the
                  // desktop refused the input
    FOCUS_MOVED,  // sent, but the game lost the keyboard around it: it may have gone elsewhere
};

// One run's hold on the game: its window, the game's picture inside the
// window's client area and the scale of the reference layout to it, the looks
// at that picture, and the keys and clicks, which reach only the game window
// and only while it is the active one. Nothing touches the desktop before
// open(), which a run calls as it starts; the window is looked for again only
// when a look or an input finds it gone.
class GameSession {
  public:
    static constexpr int BASE_WIDTH = layout::BASE_WIDTH;
    static constexpr int BASE_HEIGHT = layout::BASE_HEIGHT;
    // Below this the affix text is too small to read.
    static constexpr int MIN_WIDTH = 800;
    static constexpr int MIN_HEIGHT = 450;

    explicit GameSession(RunContext& run);

    // Finds the game's window and where its picture lies; false when there
    // is no game window. Logs to the console which rule chose the window.
    bool open();
    bool is_open() const { return window_.has_value(); }
    const std::optional<platform::WindowInfo>& window() const { return window_; }

    // One frame of the game's picture; absent when the window is gone, its
    // picture is too small, or the capture failed (with a console line).
    // Only the game window's own pixels are ever captured.
    std::optional<Frame> look();
    // The `references` regions of the game's picture as they are now, each
    // read on its own (a few small reads cost far less than a look), cut as
    // Frame::region cuts them at the scale of the last look. Absent when one
    // cannot be read or the picture has changed size since: a look tells then.
    std::optional<std::vector<cv::Mat>> glance(const std::vector<Region>& references);

    // True once the window found at open() no longer answers and no other
    // game window took its place: the game was closed.
    bool window_lost() const { return window_lost_; }
    // True while the game's picture is below MIN_WIDTH x MIN_HEIGHT.
    bool window_too_small() const { return window_too_small_; }
    // True, with the run failed and its line ("游戏窗口已关闭，停止清理"),
    // once the window closed or became too small; `run_name` is the run's
    // verb in the line.
    bool end_run_if_gone(const std::string& run_name);
    // Of the last look, or of open() before the first.
    const ReferenceScale& scale() const { return scale_; }
    // The game's picture in client pixels, as of the last look.
    const platform::ScreenRect& picture() const { return picture_; }

    // Where a reference point lies on the screen; absent when the window is
    // gone. The one mapping every click and pointer move goes through.
    std::optional<platform::ScreenPoint> to_screen(const Point& reference);

    // A key press or a click, sent once the game window is active. While
    // another window has the keyboard nothing is sent: the run waits (a stop
    // ends the wait), saying so once when it pauses and once when it goes on,
    // and puts the pointer back where the run left it before going on. A
    // stopped run still sends while the game is active, so that a pass under
    // way finishes whole. A game window that is gone fails the run.
    KeySend press_key(const std::string& key);
    // Pointer to the reference point, 0.1 s, left click.
    KeySend click(const Point& reference);
    // Pointer moves go anywhere: they type nothing. The last one is restored
    // after a pause, as the player may have moved the pointer meanwhile.
    bool move_pointer(const Point& reference);

  private:
    struct Placement {
        platform::ScreenRect client;   // on the screen
        platform::ScreenRect picture;  // in the client area
    };
    // The window's client area and the game's picture in it, asked for again
    // only when the window may have changed; a handle that no longer answers
    // is looked for once more, in case the game made its window anew.
    std::optional<Placement> _place();
    std::optional<Placement> _ask_placement();
    // The game window's client pixels of `rect` as BGR; empty (with a console
    // line when `say` is set) when they cannot be read.
    cv::Mat _read(const platform::ScreenRect& rect, bool say);
    // False (logged once) while the picture is too small.
    bool _fit_scale_to(const platform::ScreenRect& picture);
    void _log_scale(const std::optional<Placement>& placement) const;
    // True once the game window has the keyboard.
    bool _await_game_focus();
    template <typename Send>
    KeySend _send(Send send);

    RunContext& run_;
    std::optional<platform::WindowInfo> window_;
    std::optional<Placement> placement_;  // as last asked for
    ReferenceScale scale_;
    platform::ScreenRect picture_{0, 0, BASE_WIDTH, BASE_HEIGHT};
    bool window_lost_ = false;
    bool window_too_small_ = false;
    std::optional<platform::ScreenPoint> pointer_;
    CaptureGuard capture_;
};

}  // namespace tessera
