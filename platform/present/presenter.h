// The presenter: a window on the desktop (SDL2) showing the key window's tree
// at the device's size (320 x 568 points) times a scale (2 by default).
//
// The mouse becomes touches (down, drag, up) through the window's hit
// testing; typed text, backspace and return reach the first responder; the
// wheel scrolls the scroll view under the pointer, and with Ctrl held zooms
// the zoomable one. The picture is drawn again
// when the tree changes and, while animations run, at the frame rate;
// animations take run-loop time once the presenter is open.
//
//   phone::installGraphics();
//   phone::Presenter presenter;
//   if (!presenter.open(&error)) ...;
//   presenter.run();                      // until the window is closed
//
// The presenter is a source of the main run loop: while it is attached, a
// loop run by anyone (RunLoop::main().run(), runUntil) also serves the window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/present/renderer.h"

namespace phone {

class Presenter : public RunLoop::Source {
 public:
  struct Options {
    double scale = 2;
    std::string title = "KIV";
    // Draws the status bar.
    bool statusBar = true;
  };

  Presenter();
  explicit Presenter(Options options);
  ~Presenter() override;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Opens the desktop window (SDL's video; an X display), with the graphics
  // installed (installGraphics). False, with the reason, when no window can
  // be opened.
  bool open(std::string* error = nullptr);
  bool isOpen() const;
  // Closes the window; the run loop goes on without it.
  void close();

  // Handles what the desktop sent, runs what is due on the run loop and
  // draws when needed; false once the window was closed.
  bool step();
  // Runs the main run loop until the window is closed.
  void run();
  // Whether the user asked to close the window.
  bool closeRequested() const;

  // Draws now (whether or not the tree changed).
  void redraw();
  // How many frames were drawn so far.
  int framesDrawn() const;
  // The picture shown last, as a PNG file.
  bool saveScreenshot(const std::filesystem::path& path) const;

  // Native events put on the window's event queue, as the desktop would
  // deliver them (for tests and scripted runs; `p` in points of the screen).
  void postMouseButton(Point p, bool down);
  void postMouseMotion(Point p, bool buttonHeld);
  void postClick(Point p);
  // With `ctrl`, as if Ctrl were held: the wheel zooms.
  void postWheel(Point p, int dy, bool ctrl = false);
  void postText(const std::string& text);
  void postKey(const std::string& keyName);  // "Backspace", "Return"

  // RunLoop::Source
  void prepare(std::vector<pollfd>& fds, Seconds& timeout) override;
  void dispatch(const std::vector<pollfd>& fds) override;
  bool active() const override { return false; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace phone
