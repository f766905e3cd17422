// One web page inside the client: the address is a menu entry's parameter
// (or a text a caller hands over), loaded once when the view loads. Only
// http and https addresses are loaded.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KivSDK/core/BaseVC.h"
#include "platform/ui/web_view.h"

namespace kiv {

class WebViewVC : public BaseVC {
 public:
  const char* className() const override { return "WebViewVC"; }
  // A MenuModel sets the address to its parameter, a text to that text;
  // anything else leaves it.
  void initData(const ScreenInput& input) override;
  void loadView() override;
  void viewDidLoad() override;

  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  phone::WebView* webView() const { return webView_.get(); }

 private:
  std::optional<std::string> url_;
  std::shared_ptr<phone::WebView> webView_;
};

}  // namespace kiv
