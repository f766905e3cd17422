// The fixture of the screen tests: the library's fresh state (KivTest) or the
// test back office (BackOfficeTest), the real graphics, a driver with its key
// window and virtual clock, and snapshot() writing the window as a PNG under
// the screen tests' output folder for a person to look at.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#include "platform/ui/driver.h"
#include "support/backoffice_fixture.h"
#include "support/kiv_fixture.h"

namespace testsupport {

inline std::filesystem::path screenOutputDir() {
#ifdef KIV_TEST_OUTPUT_DIR
  std::filesystem::path dir = KIV_TEST_OUTPUT_DIR;
#else
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kiv-test-output" / "screens";
#endif
  std::filesystem::create_directories(dir);
  return dir;
}

template <class Base>
class ScreenFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    phone::installGraphics();
    kiv::SkinEngine::reloadSkinEngine();
    ui = std::make_unique<phone::UiDriver>();
  }
  void TearDown() override {
    ui.reset();
    phone::uninstallGraphics();
    Base::TearDown();
  }
  // Lays out, settles the run loop and writes <output>/<name>.png (scale 1,
  // with the status bar); answers the picture for pixel checks.
  std::shared_ptr<phone::Bitmap> snapshot(const std::string& name) {
    ui->settle();
    phone::RenderOptions o;
    o.scale = 1;
    auto bitmap = phone::renderScreen(&ui->window(), o);
    EXPECT_TRUE(bitmap) << "nothing rendered for " << name;
    if (bitmap) bitmap->writePNG(screenOutputDir() / (name + ".png"));
    return bitmap;
  }
  std::unique_ptr<phone::UiDriver> ui;
};

// The library's fresh state with the configuration read and the pre-built
// database in place (the skin lives there).
class ConfiguredKivTest : public KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    kiv::ConfigInitialize config;
    config.initGlobalData(1);
    config.initDatabase(1);
  }
};

// Screens without the back office.
using ScreenTest = ScreenFixture<ConfiguredKivTest>;
// Screens against the test back office (one server per suite).
using BackOfficeScreenTest = ScreenFixture<BackOfficeTest>;

}  // namespace testsupport
