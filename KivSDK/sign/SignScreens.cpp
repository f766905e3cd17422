/*
 * Puts the signature pad into the screen registry under its class name.
 */
#include "KivSDK/sign/SignScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/sign/PaintMaskVC.h"

namespace kiv {

void registerSignScreens() { ScreenRegistry::registerClass<PaintMaskVC>("PaintMaskVC"); }

}  // namespace kiv
