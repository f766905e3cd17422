// The client's entry point. Screens are not built yet: a run performs the
// launch steps against the data folder and says where its files went.
#include <cstdio>
#include <cstring>
#include <string>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/log/LogUtil.h"
#include "client/KivClientAppDelegate.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#ifdef KIV_HAVE_PRESENT
#include "platform/graphics/graphics.h"
#include "platform/present/renderer.h"
#endif

namespace {
void usage() {
  std::printf(
      "usage: kivclient [--data DIR] [--resources DIR]\n"
      "  --data DIR       the data folder (default $KIV_HOME, else $XDG_DATA_HOME/kivclient)\n"
      "  --resources DIR  the resources folder (default $KIV_RESOURCES, else the build's)\n"
      "  --screenshot PNG writes a picture of the current screen\n");
}
}  // namespace

int main(int argc, char** argv) {
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--data" || arg == "--resources" || arg == "--screenshot") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--data") phone::setDataFolder(value);
      else if (arg == "--resources") phone::Bundle::main().setResourcesFolder(value);
      else screenshot = value;
    } else if (arg == "-h" || arg == "--help") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "kivclient: unknown option %s\n", arg.c_str());
      usage();
      return 2;
    }
  }

  kiv::KivClientAppDelegate app;
  app.didFinishLaunching();

  auto db = kiv::Global::DB();
  auto version = phone::UserDefaults::standard().stringForKey("db_version");
  std::printf("data folder:   %s\n", phone::dataFolder().c_str());
  std::printf("resources:     %s\n", phone::Bundle::main().resourcesFolder().c_str());
  std::printf("user defaults: %s\n", phone::UserDefaults::standard().file().c_str());
  std::printf("database:      %s\n", db ? db->path().c_str() : "(could not be created; see the log)");
  std::printf("db_version:    %s\n", version ? version->c_str() : "(none)");
  std::printf("server:        %s\n", kiv::Global::getWsdlUrl().c_str());
  std::printf("logs:          %s\n", kiv::LogUtil::getLogPath().c_str());
  if (!screenshot.empty()) {
#ifdef KIV_HAVE_PRESENT
    phone::installGraphics();
    if (phone::writeScreenPNG(screenshot)) std::printf("screenshot:    %s\n", screenshot.c_str());
    else std::printf("screenshot:    no screen is shown yet\n");
#else
    std::printf("screenshot:    this build has no presenter\n");
#endif
  }
  app.willTerminate();
  return db ? 0 : 1;
}
