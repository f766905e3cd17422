// Free parameters: a name, its owner and a value, one row of
// KIV_CL_PARAMETER each. They are local only: no back-office set fills them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"

namespace kiv {

class ParameterModel : public BaseModel {
 public:
  std::optional<std::string> parameter, ownerId, value;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"parameter", stringFormat(parameter)},
                      {"ownerId", stringFormat(ownerId)},
                      {"value", stringFormat(value)}};
  }
  std::optional<std::string> mid() const override { return parameter; }
};

class ParameterDAO : public BaseDAO {
 public:
  ParameterDAO() : BaseDAO("KIV_CL_PARAMETER", "parameter") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
};

// The local operations only; upgrade() is the base one (no set, NO).
class ParameterBO : public TableBO<ParameterDAO> {
 public:
};

}  // namespace kiv
