/*
 * Turns rows of the skin table into SkinModel objects and runs the table operations. Each SkinBO
 * method goes through withOpen, handing it the work and the value to return when the database
 * cannot be opened.
 */
#include "KivSDK/skin/SkinModel.h"

namespace kiv {

// Must build a SkinModel, since SkinEngine casts the record it gets from getData() to that type.
std::shared_ptr<BaseModel> SkinDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<SkinModel>();
  m->skinId = column(row, "skinId");
  m->skinKey = column(row, "skinKey");
  m->skinName = column(row, "skinName");
  m->skinLogo = column(row, "skinLogo");
  m->xmlFileName = column(row, "xmlFileName");
  m->isSystem = column(row, "isSystem");
  return m;
}

std::optional<std::vector<std::shared_ptr<SkinModel>>> SkinBO::getAllSkins() {
  using Result = std::optional<std::vector<std::shared_ptr<SkinModel>>>;
  return withOpen(
      *dao_,
      [&]() -> Result {
        auto records = dao_->getAllData();
        // A null record list becomes an empty list, which callers can tell from the nothing of an
        // unopened database.
        if (!records) return std::vector<std::shared_ptr<SkinModel>>{};
        return BaseDAO::as<SkinModel>(records);
      },
      Result());
}

std::shared_ptr<BaseModel> SkinBO::getData(const std::string& skinKey) {
  return withOpen(
      *dao_, [&] { return dao_->getData(skinKey); }, std::shared_ptr<BaseModel>());
}

bool SkinBO::add(const BaseModel& record) {
  return withOpen(
      *dao_, [&] { return dao_->add(record); }, false);
}

bool SkinBO::update(const BaseModel& record) {
  return withOpen(
      *dao_, [&] { return dao_->update(record); }, false);
}

bool SkinBO::deleteData(const std::string& skinKey) {
  return withOpen(
      *dao_, [&] { return dao_->deleteAt(skinKey); }, false);
}

}  // namespace kiv
