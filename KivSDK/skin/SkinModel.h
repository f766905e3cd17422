// The skins of the client: one row of KIV_CL_SKIN per skin, its table object
// and its business object. Skin rows ship with the pre-built database;
// nothing in the client synchronises them, so upgrade() stays the base's (NO).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"

namespace kiv {

class SkinModel : public BaseModel {
 public:
  std::optional<std::string> skinId;
  // The table's key and the value kept in the user default "skinUsed".
  std::optional<std::string> skinKey;
  // Display name and preview image of the skin list.
  std::optional<std::string> skinName, skinLogo;
  // The skin file, relative to the skin root.
  std::optional<std::string> xmlFileName;
  // "1": the skin's files lie in the application package; else in Documents.
  std::optional<std::string> isSystem;

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"skinId", stringFormat(skinId)},           {"skinKey", stringFormat(skinKey)},
                      {"skinName", stringFormat(skinName)},       {"skinLogo", stringFormat(skinLogo)},
                      {"xmlFileName", stringFormat(xmlFileName)}, {"isSystem", stringFormat(isSystem)}};
  }
  std::optional<std::string> mid() const override { return skinKey; }
};

class SkinDAO : public BaseDAO {
 public:
  SkinDAO() : BaseDAO("KIV_CL_SKIN", "skinKey") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
};

class SkinBO : public BaseBO {
 public:
  SkinBO() : dao_(std::make_unique<SkinDAO>()) {}

  // Every skin in table order; nothing when the database cannot be opened.
  std::optional<std::vector<std::shared_ptr<SkinModel>>> getAllSkins();
  // The skin of that key (a SkinModel), or nothing.
  std::shared_ptr<BaseModel> getData(const std::string& skinKey) override;
  bool add(const BaseModel& record) override;
  bool update(const BaseModel& record) override;
  bool deleteData(const std::string& skinKey) override;

  SkinDAO& dao() { return *dao_; }

 private:
  std::unique_ptr<SkinDAO> dao_;
};

}  // namespace kiv
