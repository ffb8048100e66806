#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tessera::platform::x11 {

// Synthetic input through XTest. Events made with XSendEvent carry a flag
// that many programs (games under Proton among them) ignore; XTest events are
// indistinguishable from the real devices.
class X11Input {
  public:
    explicit X11Input(Display* display);

    bool press_key(const std::string& name);
    void move_pointer(int x, int y);
    void left_click();

  private:
    bool _available();

    Display* display_;
    bool has_xtest_ = false;
    bool warned_ = false;
};

// The keysym for one of KEY_NAMES, or 0 (NoSymbol).
unsigned long keysym_for(const std::string& name);

}  // namespace tessera::platform::x11
