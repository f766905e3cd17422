// Drawing the view tree: a window's views as the device shows them (frames
// and their animated presentation, backgrounds and pattern images, borders,
// rounded corners, clipping, shadows, alpha, images, texts, the widgets' own
// looks, custom drawRect content, alerts and sheets, the status bar), into a
// graphics context, a bitmap or a PNG file. Views that fall outside what is
// on screen are skipped.
//
//   phone::installGraphics();
//   ...
//   phone::writeScreenPNG("screen.png");              // the key window, scale 2
#pragma once

#include <filesystem>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphics_context.h"
#include "platform/ui/window.h"

namespace phone {

struct RenderOptions {
  // Device pixels per point.
  double scale = 2;
  // The 20-point status bar at the top (unless the application hides it).
  bool statusBar = true;
  // What the status bar shows as the time ("" : the local time now).
  std::string statusBarTime;
};

// Draws the window (its bounds, in points) into the context.
void renderWindow(Window& window, GraphicsContext& context, const RenderOptions& options = {});

// Lays the window out and draws it into a new bitmap of its size times the
// scale. The key window when `window` is null; nothing when there is none.
std::shared_ptr<Bitmap> renderScreen(Window* window = nullptr, const RenderOptions& options = {});

// renderScreen() written as a PNG file; false when there is no window or the
// file cannot be written.
bool writeScreenPNG(const std::filesystem::path& path, Window* window = nullptr, const RenderOptions& options = {});

// How many views the last renderWindow() drew (tests check that what is off
// screen is skipped).
size_t lastRenderedViewCount();
// Whether the last renderWindow() drew something that moves by itself (a
// spinning activity indicator, a layer animation), so that the next frame
// differs even when the tree does not change.
bool lastRenderAnimated();

}  // namespace phone
