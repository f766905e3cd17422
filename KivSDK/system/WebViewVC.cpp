#include "KivSDK/system/WebViewVC.h"

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/menu/MenuModel.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

void WebViewVC::initData(const ScreenInput& input) {
  if (auto menu = input.record<MenuModel>()) {
    url_ = menu->parameter;
    return;
  }
  if (const Value* value = input.value(); value && value->isText()) url_ = value->text();
}

void WebViewVC::loadView() {
  BaseVC::loadView();
  phone::View* v = view();
  // Below the navigation bar (which the status bar joins from 7.0 on, as
  // the table screens count it) and above a visible tab bar.
  double height = v->frame().height() - (CommonUtil::systemVersion() >= 7.0 ? 64 : 44);
  if (auto* tabs = tabBarController(); tabs && !tabs->isTabBarHidden()) height -= 49;
  webView_ = std::make_shared<phone::WebView>(phone::Rect{0, 0, v->frame().width(), height});
  webView_->setBackgroundColor(phone::Color::white());
  v->addSubview(webView_);
}

void WebViewVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  if (!url_) return;
  LogUtil::debug(*url_, "loading url:");
  if (!phone::isLoadableWebURL(*url_)) {
    LogUtil::error("not an http or https address, nothing loaded: \"" + *url_ + "\"", "loading url:");
    return;
  }
  webView_->loadRequest(*url_);
}

}  // namespace kiv
