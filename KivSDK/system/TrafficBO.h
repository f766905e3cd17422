// The daily traffic totals (KIV_CL_NETTRAFFIC): one row per day and direction
// ("0" sent, "1" received), grown by the bytes each timer tick hands over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/core/BaseModel.h"

namespace kiv {

class TrafficModel : public BaseModel {
 public:
  std::optional<std::string> recordId, recordDate, type;
  int64_t count = 0;  // bytes of that day and direction

  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"recordId", stringFormat(recordId)},
                      {"recordDate", stringFormat(recordDate)},
                      {"total", std::to_string(count)},
                      {"type", stringFormat(type)}};
  }
  std::optional<std::string> mid() const override { return recordId; }
};

class TrafficDAO : public BaseDAO {
 public:
  TrafficDAO() : BaseDAO("KIV_CL_NETTRAFFIC", "recordId") {}
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;
  // The first row of that day and type, or nothing (also when the database
  // cannot be read).
  std::shared_ptr<TrafficModel> isSavedTrafficByDate(const std::string& day, const std::string& type);
};

class TrafficBO : public TableBO<TrafficDAO> {
 public:
  // Adds the bytes to today's row of the type; false when nothing could be
  // written (the caller keeps the bytes).
  bool saveTraffic(int64_t bytes, const std::string& type);
  // What the application's 60-second timer hands each direction to: saves
  // the bytes and, when they could not be written, puts them back into
  // Global's counter once the tick has reset it, so the next tick saves them.
  static void saveTrafficOfTick(long long bytes, const std::string& type);
  // Every row; nothing when the database cannot be opened.
  std::optional<std::vector<std::shared_ptr<TrafficModel>>> getAllData();
};

}  // namespace kiv
