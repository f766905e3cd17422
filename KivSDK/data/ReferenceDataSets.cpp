// The business objects a catalogue row of KIV_CL_VERSION_ITEM may name. No
// other class is ever created from a catalogue row.
#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/data/CallbackModel.h"
#include "KivSDK/data/DataManager.h"
#include "KivSDK/data/DictionaryModel.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/data/OutSystemModel.h"
#include "KivSDK/data/VersionItemModel.h"

namespace kiv {

void registerReferenceDataSets() {
  static const bool once = [] {
    ClassRegistry<BaseBO>::registerClass<VersionItemBO>("VersionItemBO");
    ClassRegistry<BaseBO>::registerClass<InterfaceBO>("InterfaceBO");
    ClassRegistry<BaseBO>::registerClass<DictionaryBO>("DictionaryBO");
    ClassRegistry<BaseBO>::registerClass<OutSystemBO>("OutSystemBO");
    ClassRegistry<BaseBO>::registerClass<CallbackBO>("CallbackBO");
    return true;
  }();
  (void)once;
}

}  // namespace kiv
