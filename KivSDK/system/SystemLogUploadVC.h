// The daily log files, each uploadable to the back office's upload service
// ("tag" "log", the file as the part "file"), one at a time. A file is deleted
// only after the service took it (a 2xx answer); a failed upload keeps it and
// lets the row be uploaded again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/Utility/Network/HttpCaller.h"
#include "KivSDK/core/BaseVC.h"
#include "platform/ui/facilities/activity_overlay.h"

namespace kiv {

class SystemLogUploadVC : public TableBaseVC {
 public:
  SystemLogUploadVC();
  ~SystemLogUploadVC() override;
  const char* className() const override { return "SystemLogUploadVC"; }

  void viewDidLoad() override;
  int numberOfRows(phone::TableView& table, int section) override { return int(files_.size()); }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;

  void uploadPressd(phone::Button& sender);
  void callbackHandler(const SoapResult& answer);
  void handleError(const SoapResult& error);

  void displayActivityView(const std::string& text);
  // New label text; the overlay goes 1.0 s later.
  void changeActivityView(const std::string& text);
  void removeActivityView();

  int clickIndex() const { return clickIndex_; }
  const std::vector<std::string>& files() const { return files_; }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

 private:
  class Relay;
  std::vector<std::string> files_;
  int clickIndex_ = -1;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
  std::shared_ptr<HttpCaller> uploader_;
  std::shared_ptr<Relay> relay_;
};

}  // namespace kiv
