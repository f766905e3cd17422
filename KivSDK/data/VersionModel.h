// A set's synchronisation stamp (a row of KIV_CL_VERSION) with the joined
// fields of its set.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

class VersionItemModel;

class VersionModel : public BaseModel {
 public:
  std::optional<std::string> recordId, version, itemId, updateTime, userId;
  // Joined from the set's row; not stored.
  std::optional<std::string> isPrivate, className, isSystem, itemName;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"recordId", stringFormat(recordId)},
                      {"version", stringFormat(version)},
                      {"itemId", stringFormat(itemId)},
                      {"updateTime", stringFormat(updateTime)},
                      {"userId", stringFormat(userId)}};
  }
  std::optional<std::string> mid() const override { return recordId; }
  // The set's own record made of the joined fields: itemId, isPrivate,
  // className, isSystem and itemName.
  std::shared_ptr<VersionItemModel> loadVersionItem() const;
};

}  // namespace kiv
