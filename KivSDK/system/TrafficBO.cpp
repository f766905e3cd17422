/*
 * Keeps a running byte count per day and direction in the database. Each save looks up today's
 * record through TrafficDAO and either grows it or adds a new one, and a failed save returns the
 * bytes to Global's counters. getAllData hands the records to readers, and both reading paths open
 * and close the database themselves.
 */
#include "KivSDK/system/TrafficBO.h"

#include <charconv>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/FormatUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/date.h"
#include "platform/foundation/run_loop.h"

namespace kiv {

namespace {
// std::from_chars does not skip blanks, so they are passed over first. Missing, non-numeric or
// out-of-range text leaves 0, while "12abc" gives 12.
int64_t toCount(const std::optional<std::string>& text) {
  if (!text) return 0;
  int64_t v = 0;
  const char* b = text->data();
  const char* e = b + text->size();
  while (b < e && *b == ' ') ++b;
  std::from_chars(b, e, v);
  return v;
}
}  // namespace

std::shared_ptr<BaseModel> TrafficDAO::loadModel(const Row& row) const {
  auto m = std::make_shared<TrafficModel>();
  m->recordId = column(row, "recordId");
  m->recordDate = column(row, "recordDate");
  m->type = column(row, "type");
  // The column is called "total" but the field count; TrafficModel::dictionary() uses the same
  // column name when writing.
  m->count = toCount(column(row, "total"));
  return m;
}

std::shared_ptr<TrafficModel> TrafficDAO::isSavedTrafficByDate(const std::string& day, const std::string& type) {
  if (!open()) return nullptr;
  auto rows = queryModels("SELECT * FROM KIV_CL_NETTRAFFIC WHERE recordDate = ? AND type = ? LIMIT 1", {day, type});
  close();
  auto found = as<TrafficModel>(rows);
  return found.empty() ? nullptr : found.front();
}

bool TrafficBO::saveTraffic(int64_t bytes, const std::string& type) {
  const std::string today = FormatUtil::dateToString(phone::now()).substr(0, 10);
  // The day is part of the lookup, so the first save after midnight finds no record and starts a
  // new one.
  auto row = dao_->isSavedTrafficByDate(today, type);
  if (row) {
    row->count += bytes;
    row->recordDate = today;
    return update(*row);
  }
  TrafficModel fresh;
  fresh.recordId = CommonUtil::makeUUID();
  fresh.recordDate = today;
  fresh.type = type;
  fresh.count = bytes;
  return add(fresh);
}

void TrafficBO::saveTrafficOfTick(long long bytes, const std::string& type) {
  if (TrafficBO().saveTraffic(bytes, type)) return;
  LogUtil::error("the traffic of type " + type + " could not be saved; kept for the next tick", "traffic");
  // The tick reset the counters before its saves: the bytes go back in.
  if (type == "0") Global::addtoUpTraffic(bytes);
  else Global::addtoDownTraffic(bytes);
}

std::optional<std::vector<std::shared_ptr<TrafficModel>>> TrafficBO::getAllData() {
  if (!dao_->open()) return std::nullopt;
  auto all = dao_->getAllData();
  // Closed before the result is checked, so a failed query does not leave the database open.
  dao_->close();
  if (!all) return std::nullopt;
  return BaseDAO::as<TrafficModel>(all);
}

}  // namespace kiv
