#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tessera::platform::x11 {

// One Xlib connection, opened on demand so that a desktop made before the X
// server is up (or after it went away) starts working once it answers.
class X11Connection {
  public:
    X11Connection() = default;
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The display, opening it if needed; null with `error()` set when the
    // server cannot be reached.
    Display* display();
    Window root() const { return root_; }
    const std::string& error() const { return error_; }

    // True once the server went away (it quit, crashed or was restarted).
    // Xlib would end the process there; this connection marks itself lost
    // instead, and its owner drops it and connects again on the next call.
    bool lost() const { return lost_; }
    // Forgets a lost display without talking to it (it cannot answer).
    void abandon();

  private:
    static void _on_connection_lost(Display* display, void* self);

    Display* display_ = nullptr;
    bool lost_ = false;
    Window root_ = 0;
    std::string error_;
};

// Catches X protocol errors raised between construction and `check()` on one
// display. Without it Xlib's default handler ends the process, which is what a
// window closing between two requests would otherwise do.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Syncs with the server; the text of the first error since construction,
    // or empty when there was none.
    std::string check();

  private:
    Display* display_;
};

}  // namespace tessera::platform::x11
