// One node of the in-memory tree picker (UITreeLoaclView): made by the caller
// (an organisation row, for instance) or copied by the picker for a level
// below the top.
#pragma once

#include <optional>
#include <string>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

class UITreeLoaclModel : public BaseModel {
 public:
  std::string tid;
  std::string name;
  // Decides which nodes are listed below the top level: only type "0".
  std::string type;
  std::string parentId;
  // "Y" or "N".
  std::string isLeaf;
  // The image shown in the row, if any.
  std::optional<std::string> image;
  bool isSelected = false;
  bool selectAble = false;

  std::optional<std::string> mid() const override { return tid; }
};

}  // namespace kiv
