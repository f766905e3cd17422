// What the drawing tests share: a window with the real graphics installed,
// pictures written to the tests' output folder, and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace kivtest {

inline std::filesystem::path outputDir() {
#ifdef KIV_TEST_OUTPUT_DIR
  std::filesystem::path dir = KIV_TEST_OUTPUT_DIR;
#else
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kiv-test-output";
#endif
  std::filesystem::create_directories(dir);
  return dir;
}

inline int colourDistance(const phone::Bitmap::Pixel& p, int r, int g, int b) {
  return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b);
}

inline std::string describe(const phone::Bitmap::Pixel& p) {
  return "rgba(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a) + ")";
}

// Dark enough to be ink of black text on white.
inline bool isInk(const phone::Bitmap::Pixel& p) { return p.a > 0 && p.r + p.g + p.b < 3 * 200; }

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    phone::installGraphics();
    phone::RunLoop::main().reset();
    phone::Animator::setTimed(false);
    window_ = std::make_shared<phone::Window>();
    window_->setBackgroundColor(phone::Color::white());
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    phone::RunLoop::main().reset();
    phone::uninstallGraphics();
  }
  // The window at `scale`, without the status bar; written to
  // <output>/<name>.png for a person to look at.
  std::shared_ptr<phone::Bitmap> render(const std::string& name, double scale = 1) {
    phone::RenderOptions o;
    o.scale = scale;
    o.statusBar = false;
    auto bitmap = phone::renderScreen(window_.get(), o);
    EXPECT_TRUE(bitmap);
    if (bitmap) bitmap->writePNG(outputDir() / (name + ".png"));
    return bitmap;
  }
  std::shared_ptr<phone::Window> window_;
};

}  // namespace kivtest
