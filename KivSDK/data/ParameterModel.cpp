#include "KivSDK/data/ParameterModel.h"

namespace kiv {

std::shared_ptr<BaseModel> ParameterDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<ParameterModel>();
  m->parameter = column(row, "parameter");
  m->ownerId = column(row, "ownerId");
  m->value = column(row, "value");
  return m;
}

bool ParameterBO::add(const BaseModel& record) {
  return withOpen(*dao_, [&] { return dao_->add(record); }, false);
}

bool ParameterBO::update(const BaseModel& record) {
  return withOpen(*dao_, [&] { return dao_->update(record); }, false);
}

bool ParameterBO::deleteData(const std::string& parameter) {
  return withOpen(*dao_, [&] { return dao_->deleteAt(parameter); }, false);
}

std::shared_ptr<BaseModel> ParameterBO::getData(const std::string& parameter) {
  return withOpen(*dao_, [&] { return dao_->getData(parameter); }, std::shared_ptr<BaseModel>());
}

}  // namespace kiv
