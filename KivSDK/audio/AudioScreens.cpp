/*
 * Makes AudioMainVC known to ScreenRegistry under the text "AudioMainVC".
 */
#include "KivSDK/audio/AudioScreens.h"

#include "KivSDK/audio/AudioMainVC.h"
#include "KivSDK/core/ScreenRegistry.h"

namespace kiv {

void registerAudioScreens() { ScreenRegistry::registerClass<AudioMainVC>("AudioMainVC"); }

}  // namespace kiv
