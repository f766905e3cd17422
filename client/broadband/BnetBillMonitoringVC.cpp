/*
 * Shows bill counts as four pictures with four lines of text below each. Loading the view sends
 * the request, puts up the busy overlay and then builds the panel; the reply handler later parses
 * the counts and adds the labels to that panel. The category table and the label slots share one
 * index, the reply's category digit less one. A failed, refused or good reply ends by scheduling
 * the overlay's removal.
 */
#include "client/broadband/BnetBillMonitoringVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/image_view.h"

namespace kiv {

namespace {
struct Category {
  const char* image;
  double imageX, imageY;
  const char* totalKey;
};
// The order is a rule: bill type "1" to "4" in a reply picks entry 0 to 3 here.
const Category kCategories[4] = {
    {"bill_bnet_bloc_num", 40, 40, "bill_bnet_mon_totalNumJT"},
    {"bill_bnet_transfer_num", 190, 40, "bill_bnet_mon_totalNumCS"},
    {"bill_bnet_data_num", 40, 220, "bill_bnet_mon_totalNumSJ"},
    {"bill_bnet_other_num", 190, 220, "bill_bnet_mon_totalNumQT"},
};
const char* kWindowKeys[3] = {"bill_bnet_mon_oneHourNum", "bill_bnet_mon_twoHourNum", "bill_bnet_mon_overtTimeNum"};
}  // namespace

// The delayed overlay removal is registered under this object, so it is cancelled before the
// object goes.
BnetBillMonitoringVC::~BnetBillMonitoringVC() { phone::RunLoop::main().cancelPerforms(this); }

void BnetBillMonitoringVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  loadDataMon();
  setTitle(Global::lang("bill_bnet_mon_title"));
  monView_ = std::make_shared<phone::View>(phone::Rect{0, 0, 320, 450});
  monView_->setBackgroundColor(phone::Color::clear());
  monView_->setTag(kPanelTag);
  for (int i = 0; i < 4; ++i) {
    const auto& c = kCategories[i];
    auto image = std::make_shared<phone::ImageView>(phone::Image::named(c.image));
    image->setFrame({c.imageX, c.imageY, 72, 72});
    image->setBackgroundColor(phone::Color::clear());
    image->setTag(i + 1);
    monView_->addSubview(image);
  }
  view()->addSubview(monView_);
  // The overlay stays above the panel.
  if (overlay_ && overlay_->isShown()) overlay_->showOver(view());
}

void BnetBillMonitoringVC::loadDataMon() {
  Value::Map data;
  if (auto id = bnet::userField(&UserModel::userId)) data["USERID"] = *id;
  if (auto net = bnet::userField(&UserModel::nativeNetId)) data["NATIVENETID"] = *net;
  overlay_ = phone::ActivityOverlay::showBezel(view(), "正在加载数据...", 180);
  // A reply may arrive after the screen is gone; the weak reference then yields null and the reply
  // is dropped.
  phone::WeakRef<BnetBillMonitoringVC> self(this);
  RequestReceiver::send(kCode, data, [self](const SoapResult& reply) {
    if (auto* s = self.get()) s->handlerCallback(reply);
  });
}

void BnetBillMonitoringVC::removeOverlayAfter(double seconds) {
  phone::WeakRef<BnetBillMonitoringVC> self(this);
  phone::RunLoop::main().performAfter(seconds, [self] {
    if (auto* s = self.get()) s->removeActivityView();
  }, this);
}

void BnetBillMonitoringVC::removeActivityView() {
  phone::RunLoop::main().cancelPerforms(this);
  if (overlay_) overlay_->hide(true);
}

phone::Label* BnetBillMonitoringVC::countLabel(int category, int which) const {
  // The category counts from 1 but the line from 0, so countLabel(2, 3) reads labels_[1][3].
  if (category < 1 || category > 4 || which < 0 || which > 3) return nullptr;
  return labels_[category - 1][which].get();
}

void BnetBillMonitoringVC::handlerCallback(const SoapResult& reply) {
  // A transport failure leaves the labels as they are and shows its text in the overlay for 1.5
  // seconds.
  if (logTransportFailure(reply)) {
    if (overlay_) overlay_->setLabelText(Global::lang("loadFailed"));
    removeOverlayAfter(1.5);
    return;
  }
  std::optional<std::string> text;
  if (const std::string* t = replyText(reply)) text = BaseParser::deleteThreeBlanks(*t);
  auto parser = BaseParser::parse<BnetMonParser>(text);
  if (parser && parser->returned(kStatusLookupOK)) {
    monDetailArray_ = parser->monList;
    for (const auto& m : monDetailArray_) {
      std::string type = bnet::text(m->billType);
      // Only a single digit from 1 to 4 may become an index; an empty type, "5" or "12" skips the
      // record.
      if (type.size() != 1 || type[0] < '1' || type[0] > '4') continue;
      int i = type[0] - '1';
      const auto& c = kCategories[i];
      const OptionalText* counts[4] = {&m->totalNum, &m->oneHourNum, &m->twoHourNum, &m->overTimeNum};
      for (int k = 0; k < 4; ++k) {
        phone::Rect frame = k == 0 ? phone::Rect{c.imageX, c.imageY + 70, 100, 20}
                                   : phone::Rect{c.imageX - 30, c.imageY + 70 + 15.0 * k, 200, 20};
        auto label = std::make_shared<phone::Label>(frame);
        label->setFont(phone::Font::system(12));
        // Dark text: the skins' backgrounds are light, white would not read.
        label->setTextColor(phone::Color::white(0.2));
        label->setBackgroundColor(phone::Color::clear());
        // Category 2, two-hour line (i = 1, k = 2) gets tag 203.
        label->setTag((i + 1) * 100 + k + 1);
        std::string key = k == 0 ? c.totalKey : kWindowKeys[k - 1];
        label->setText(Global::lang(key) + "(" + std::to_string(bnet::signedLeadingNumber(*counts[k])) + ")");
        // The label from an earlier record or reply comes off the panel first, or both texts would
        // be drawn over each other.
        if (labels_[i][k]) labels_[i][k]->removeFromSuperview();
        labels_[i][k] = label;
        if (monView_) monView_->addSubview(label);
      }
    }
  } else {
    std::string message = parser ? parser->message().value_or("") : std::string();
    showSystemTip(message.empty() ? "查询操作失败！" : message);
  }
  removeOverlayAfter(1.0);
}

}  // namespace kiv
