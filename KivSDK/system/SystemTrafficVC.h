// The traffic totals of today and of the current month per direction, in
// kilobytes, as the timer has saved them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/system/TrafficBO.h"

namespace kiv {

struct TrafficTotals {
  int64_t sentToday = 0, sentMonth = 0, receivedToday = 0, receivedMonth = 0;
};

class SystemTrafficVC : public TableBaseVC {
 public:
  const char* className() const override { return "SystemTrafficVC"; }
  void viewDidLoad() override;
  int numberOfRows(phone::TableView& table, int section) override { return int(rows_.size()); }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::optional<double> heightForHeader(phone::TableView& table, int section) override { return 30; }
  std::shared_ptr<phone::View> viewForHeader(phone::TableView& table, int section) override;

  // The totals of the rows for the day "yyyy-MM-dd" and its month.
  static TrafficTotals totals(const std::vector<std::shared_ptr<TrafficModel>>& rows, const std::string& today);
  // Whole kilobytes with the unit ("%dK", or "%dk").
  static std::string kilobytes(int64_t bytes, const char* unit = "K");

  struct Row {
    std::string caption, today, month;
  };
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

}  // namespace kiv
