/*
 * Builds a parameter record from one row of KIV_CL_PARAMETER, one field per column read.
 */
#include "KivSDK/data/ParameterModel.h"

namespace kiv {

std::shared_ptr<BaseModel> ParameterDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<ParameterModel>();
  m->parameter = column(row, "parameter");
  m->ownerId = column(row, "ownerId");
  m->value = column(row, "value");
  return m;
}

}  // namespace kiv
