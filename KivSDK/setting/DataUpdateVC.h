// The manual refresh of the reference data: one row per set and stamp of the
// catalogue, a button per row that brings that set up to date, and a refresh
// button that runs them all in row order. Each fetch blocks; the progress
// texts of the bezel overlay are set by delayed steps on the run loop, so
// each text is shown before the fetch that follows it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/data/VersionModel.h"
#include "platform/ui/controls.h"
#include "platform/ui/facilities/activity_overlay.h"

namespace kiv {

class DataUpdateVC : public TableBaseVC {
 public:
  DataUpdateVC();
  ~DataUpdateVC() override;
  const char* className() const override { return "DataUpdateVC"; }

  void viewDidLoad() override;
  int numberOfRows(phone::TableView& table, int section) override { return int(rows_.size()); }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;

  // One set; ignored while a refresh runs, so no step of it is lost.
  void updatePressd(phone::Button& sender);
  // Every set in row order; nothing over an empty list or while one runs.
  void updateAllPressed();
  void upgradeDataWithVersion(const std::shared_ptr<VersionModel>& record);

  void displayActivityView(const std::string& text);
  void changeActivityView(const std::string& text);
  void removeActivityView();

  int selectRow() const { return selectRow_; }
  bool updateAll() const { return updateAll_; }
  bool isBusy() const { return selectRow_ >= 0 || updateAll_; }
  const std::vector<std::shared_ptr<VersionModel>>& rows() const { return rows_; }
  // The rows whose last refresh failed.
  const std::set<int>& failedRows() const { return failed_; }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }
  // The refresh button of the navigation bar (while no refresh-all runs).
  phone::Button* refreshButton() const { return refreshButton_.get(); }

  // "prefix" + name + "...".
  static std::string progressText(const std::string& prefixKey, const std::shared_ptr<VersionModel>& record);

 private:
  void putRefreshButton();
  void reloadRow(int row, phone::TableViewRowAnimation animation);
  std::shared_ptr<VersionModel> recordAt(int row) const;

  std::vector<std::shared_ptr<VersionModel>> rows_;
  std::set<int> failed_;
  int selectRow_ = -1;
  bool updateAll_ = false;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
  std::shared_ptr<phone::Button> refreshButton_;
};

}  // namespace kiv
