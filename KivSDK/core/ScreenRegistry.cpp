/*
 * Looks up screens by name, optionally passing them input before they are returned.
 */
#include "KivSDK/core/ScreenRegistry.h"

#include "KivSDK/log/LogUtil.h"

namespace kiv {

std::shared_ptr<phone::ViewController> createScreen(const std::string& name) {
  auto screen = ScreenRegistry::create(name);
  if (!screen) LogUtil::error("no screen is registered under the name \"" + name + "\"", "createScreen");
  return screen;
}

std::shared_ptr<phone::ViewController> createScreen(const std::string& name, const ScreenInput& input) {
  auto screen = createScreen(name);
  // Casting a null screen gives null, so an unknown name needs no check of its own.
  if (auto* base = dynamic_cast<BaseVC*>(screen.get())) base->initData(input);
  return screen;
}

}  // namespace kiv
