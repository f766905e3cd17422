// The common fixture of the library's tests: a fresh data folder, the build's
// resources, Global and the log back at their start state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/files.h"
#include "platform/foundation/http.h"
#include "platform/foundation/network_status.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "support/temp_dir.h"

namespace testsupport {

class KivTest : public ::testing::Test {
 protected:
  void SetUp() override {
    phone::setDataFolder(data.path());
    phone::UserDefaults::resetStandard();
    phone::Bundle::main().setResourcesFolder(KIV_TEST_RESOURCES_DIR);
    phone::Bundle::main().setLocalization("zh-Hans");
    phone::setNowForTesting(std::nullopt);
    phone::setNetworkKindOverride(std::nullopt);
    kiv::Global::reset();
    kiv::LogUtil::resetForTesting();
    kiv::LogUtil::setConsoleEcho(false);
    phone::RunLoop::main().reset();
  }
  void TearDown() override {
    // A request still on its way when the test ends would wait for ever on
    // a loop that no longer runs it.
    phone::HttpConnection::cancelAll();
    phone::RunLoop::main().reset();
    kiv::Global::reset();
    kiv::LogUtil::resetForTesting();
    phone::setNowForTesting(std::nullopt);
    phone::setNetworkKindOverride(std::nullopt);
    phone::Bundle::main().setResourcesFolder(KIV_TEST_RESOURCES_DIR);
    phone::Bundle::main().setLocalization("");
    phone::setDataFolder({});
    phone::UserDefaults::resetStandard();
  }

  phone::UserDefaults& defaults() { return phone::UserDefaults::standard(); }

  // Every log file's text, in name order.
  std::string logText() const {
    std::string all;
    auto folder = data.path() / "Documents" / "logs";
    auto names = phone::listFolder(folder);
    if (!names) return all;
    std::sort(names->begin(), names->end());
    for (const auto& n : *names) all += phone::readFile(folder / n).value_or("");
    return all;
  }

  // A resources folder of the test's own, starting as a copy of the build's.
  std::filesystem::path ownResources() {
    auto folder = data.path() / "resources";
    std::filesystem::copy(KIV_TEST_RESOURCES_DIR, folder, std::filesystem::copy_options::recursive);
    phone::Bundle::main().setResourcesFolder(folder);
    return folder;
  }

  TempDir data;
};

}  // namespace testsupport
