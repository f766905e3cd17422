// The action object of one broadband bill: runs the action that a menu code
// names — accept at once, a pop-up form for feedback, close-out, request
// (hang-up, difficult fault, recovery confirmation), response and transfer,
// or the photo-upload screen — checks what was entered, sends it, and
// reports a success to its BIDelegate once the result box is dismissed.
//
// The broadband list runs accept, feedback, close-out and the dial form with
// the plain style: no dimming mask, a 320 × 450 layer in the list's view, a
// card 120 points taller than its content, and "取消" forgetting the code.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/data/UITree.h"
#include "client/broadband/BnetRecords.h"
#include "client/workorder/BaseBI.h"
#include "client/workorder/CoInterfaceBO.h"
#include "client/workorder/FaultCauseBO.h"
#include "client/workorder/UITreeLoaclView.h"
#include "platform/ui/controls.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/drop_down_list.h"
#include "platform/ui/view_controller.h"

namespace kiv {

namespace bnetcode {
constexpr const char* kAccept = "IDM_PDA_IPHONE_BNETBILL_ACCEPT";
constexpr const char* kFeedback = "IDM_PDA_IPHONE_BNETBILL_FEEDBACK";
constexpr const char* kRevert = "IDM_PDA_IPHONE_BNETBILL_REVERT";
constexpr const char* kRequest = "IDM_PDA_IPHONE_BNETBILL_REQUEST";
constexpr const char* kResponse = "IDM_PDA_IPHONE_BNETBILL_RESPONSE";
constexpr const char* kChange = "IDM_PDA_IPHONE_BNETBILL_CHANGE";
constexpr const char* kCamera = "IDM_PDA_IPHONE_BNETBILL_CAMERA";
constexpr const char* kCall = "IDM_PDA_IPHONE_CALL";
}  // namespace bnetcode

class BnetBI : public BaseBI,
               public FaultCauseDelegate,
               public CoInterfaceDelegate,
               public UITreeDelegate,
               public UITreeLoaclViewDelegate,
               public phone::DropDownListDelegate,
               public phone::TextFieldDelegate,
               public std::enable_shared_from_this<BnetBI> {
 public:
  enum class Style { Masked, Plain };
  // Field tags inside the form.
  static constexpr int kFeedbackRemark = 201, kRevertRemark = 301, kRequestType = 401, kExpectedTime = 403,
                       kFaultCausePicker = 404, kRequestRemark = 405, kResponseRemark = 601, kTransferPicker = 701,
                       kTransferRemark = 702, kDialNumber = 901, kDatePanel = 888, kDatePicker = 789;
  // The request types in the order the box lists them.
  static const std::vector<std::string>& requestTypeOrder();

  BnetBI() = default;
  ~BnetBI() override;

  void setListMode(std::shared_ptr<BnetModel> bill) { listMode_ = std::move(bill); }
  const std::shared_ptr<BnetModel>& listMode() const { return listMode_; }
  void setViewCtrl(phone::ViewController* vc) { viewCtrl_ = vc; }
  void setStyle(Style s) { style_ = s; }
  Style style() const { return style_; }
  // The dial form's "确定" with a number (the list then asks before dialling).
  void setDialHandler(std::function<void(const std::string&)> h) { dialHandler_ = std::move(h); }

  // Runs the action of the code; an unknown code does nothing.
  void deal(const std::string& code);
  // The dial form with the number in its field (plain style only).
  void showDialForm(const std::string& number);

  void confirmPressed(phone::Button* sender) override;
  void closePressed(phone::Button* sender) override;
  // The result box went: the delegate hears of it, and may let this object go
  // meanwhile, so it is kept until the form is down.
  void alertViewDidDismiss(phone::AlertView& alert, int index) override;
  void handlerCallback(const SoapResult& reply);

  // Answers of the loaders and pickers.
  void faultCaueDidLoad(const FaultCauses& causes) override;
  void faultCaueLoadFailed(const std::optional<std::string>& message) override;
  void coInterfaceDidLoad(const Organisations& organisations) override;
  void coInterfaceLoadFailed(const std::optional<std::string>& message) override;
  void didConfirmTreeValue(UITree& tree, const std::vector<std::shared_ptr<TreeNodeModel>>& nodes) override;
  void didConfirmTreeLoaclValue(UITreeLoaclView& tree,
                                const std::vector<std::shared_ptr<UITreeLoaclModel>>& nodes) override;
  void dropDownListDidSelect(phone::DropDownList& list, int index) override;
  bool textFieldShouldBeginEditing(phone::TextField& field) override;
  void textFieldDidBeginEditing(phone::TextField& field) override;
  bool textFieldShouldReturn(phone::TextField& field) override;

  // The date panel of the expected-time field.
  void showDatePanel();
  void dateConfirmed();
  void dateCancelled();

  // What the forms chose.
  const std::optional<std::string>& requestType() const { return requestType_; }
  const std::optional<std::string>& faultCause() const { return faultCause_; }
  const std::optional<std::string>& faultCauseName() const { return faultCauseName_; }
  const std::optional<std::string>& suspendBeginTime() const { return suspendBeginTime_; }
  const std::optional<std::string>& changePostSmallStr() const { return changePostSmallStr_; }
  const std::optional<std::string>& changePostStr() const { return changePostStr_; }
  phone::View* contentView() const { return contentView_.get(); }
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }
  // A form field by tag (null when the form has none).
  phone::View* field(int tag) const;

 private:
  std::shared_ptr<phone::View> newContent(double height);
  std::shared_ptr<phone::TextField> remarkField(int tag, const phone::Rect& frame, const std::string& placeholderKey);
  void showForm(const std::string& title, std::shared_ptr<phone::View> content);
  std::string textOf(int tag) const;
  void send(const std::string& code, Value::Map data);
  void removeOverlayAfter(double seconds);
  void slideContainer(double y);
  void openRemarkForm(const std::string& titleKey, int tag, const std::string& placeholderKey);
  void openRequestForm();
  void openTransferForm();
  void openCamera();

  std::shared_ptr<BnetModel> listMode_;
  phone::WeakRef<phone::ViewController> viewCtrl_;
  Style style_ = Style::Masked;
  std::function<void(const std::string&)> dialHandler_;
  std::shared_ptr<phone::View> contentView_;
  std::optional<std::string> requestType_, faultCause_, faultCauseName_, suspendBeginTime_, changePostSmallStr_,
      changePostStr_;
  std::shared_ptr<FaultCauseBO> faultBO_;
  std::shared_ptr<UITree> faultCauseTreeView_;
  std::shared_ptr<CoInterfaceBO> coInterfaceBO_;
  std::shared_ptr<UITreeLoaclView> treeView_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
