// The screen bases: every screen dresses itself in the current skin when it
// first appears and again at the first appearance after a skin or display
// change, puts up a skinned back button and, on request, a skinned right
// button, receives its input through initData() before its view loads, and
// offers logout and pushing.
//
//   BaseVC        a plain screen
//   TableBaseVC   a screen holding one table over the row array tableArray
//   CommonNC      the navigation controller every root screen is wrapped in
//   UIAnimations  the half-second push-from-right of each whole-screen switch
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/BaseModel.h"
#include "platform/foundation/date.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace kiv {

// What a screen is handed at creation: nothing, a record (a menu entry, a
// bill row), a value (a map of texts, a text), or anything else a caller and
// its screen agree on.
class ScreenInput {
 public:
  ScreenInput() = default;
  template <class T>
    requires std::derived_from<T, BaseModel>
  ScreenInput(std::shared_ptr<T> record) : record_(std::move(record)) {}
  ScreenInput(Value value) : value_(std::move(value)) {}
  ScreenInput(Value::Map map) : value_(Value(std::move(map))) {}
  static ScreenInput of(std::any other) {
    ScreenInput in;
    in.other_ = std::move(other);
    return in;
  }

  bool empty() const { return !record_ && !value_ && !other_.has_value(); }
  // The record as T, or null when there is none or it is another kind.
  template <class T>
  std::shared_ptr<T> record() const {
    return std::dynamic_pointer_cast<T>(record_);
  }
  const std::shared_ptr<BaseModel>& record() const { return record_; }
  // The value, or null when none was given.
  const Value* value() const { return value_ ? &*value_ : nullptr; }
  // A map value, or null.
  const Value::Map* map() const { return value_ && value_->isMap() ? &value_->map() : nullptr; }
  // Anything else, as T, or null.
  template <class T>
  const T* other() const {
    return std::any_cast<T>(&other_);
  }

 private:
  std::shared_ptr<BaseModel> record_;
  std::optional<Value> value_;
  std::any other_;
};

// The skinned bar buttons of the screen bases (and of the tab-bar home
// screen, which repeats them for a tab bar controller): made once, re-skinned
// on every refresh.
struct SkinnedBarButtons {
  // The back button: 60 x 32, title "back" left-aligned, as the item's left
  // button; `onTap` runs on touch-up-inside.
  static std::shared_ptr<phone::Button> makeBackButton(phone::NavigationItem& item,
                                                       std::function<void(phone::Button&)> onTap);
  static void skinBackButton(phone::Button& button);
  // The standard right button: 50 x 32, no title and no target yet.
  static std::shared_ptr<phone::Button> makeRightButton(phone::NavigationItem& item);
  static void skinRightButton(phone::Button& button);
};

class BaseVC : public phone::ViewController, public virtual phone::Trackable {
 public:
  BaseVC();
  // A screen whose view comes from the layout resource of that name.
  explicit BaseVC(const std::string& nibName);
  ~BaseVC() override;
  const char* className() const override { return "BaseVC"; }

  // Creates the screen and hands it its input (before its view loads).
  template <class T, class... Args>
    requires std::derived_from<T, BaseVC>
  static std::shared_ptr<T> initWithData(const ScreenInput& input, Args&&... args) {
    auto screen = std::make_shared<T>(std::forward<Args>(args)...);
    screen->initData(input);
    return screen;
  }

  // The hook for the screen's input, empty here.
  virtual void initData(const ScreenInput& input) {}

  void loadView() override;
  void viewDidLoad() override;
  // The refresh: on the first appearance, and on the first appearance after
  // each skin or display change, the six steps below run in order.
  void viewWillAppear(bool animated) override;

  virtual void setViewBackground();
  virtual void setTabBarBackgroundImage();
  virtual void setNavigationBarBackgroundImage();
  virtual void createBackBtn();
  virtual void createRightBarItemView() {}
  virtual void updateOtherView() {}
  // Makes the standard right button once; re-skins it on every call. The
  // caller sets its title and target.
  void createstaStandardRightBarItemView();

  virtual void backPressed(phone::Button& sender);
  // The logout of a base screen; the login area supplies what it does.
  virtual void logoutPressed(phone::Button& sender);
  // Pushes this screen on the navigation controller of `superVC`.
  virtual void pushViewControllerFromSuperVC(phone::ViewController& superVC, bool animated);

  using LogoutHandler = std::function<void(BaseVC& from)>;
  static void setLogoutHandler(LogoutHandler handler);

  bool isUsedNib() const { return isUsedNib_; }
  bool hiddenNavBtn() const { return hiddenNavBtn_; }
  void setHiddenNavBtn(bool hidden) { hiddenNavBtn_ = hidden; }
  const std::shared_ptr<phone::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<phone::Button>& rightButton() const { return rightButton_; }
  const std::shared_ptr<phone::ImageView>& backgroundView() const { return backgroundView_; }
  const std::optional<phone::Date>& viewCreateTime() const { return viewCreateTime_; }
  void setViewCreateTime(std::optional<phone::Date> t) { viewCreateTime_ = t; }

 protected:
  bool isUsedNib_ = false;
  bool hiddenNavBtn_ = false;
  std::shared_ptr<phone::ImageView> backgroundView_;
  std::shared_ptr<phone::Button> leftButton_;
  std::shared_ptr<phone::Button> rightButton_;
  std::optional<phone::Date> viewCreateTime_;
};

class TableBaseVC : public BaseVC, public phone::TableViewDataSource, public phone::TableViewDelegate {
 public:
  TableBaseVC();
  // 0 plain (the default), 1 grouped.
  explicit TableBaseVC(int tableViewStyle);
  const char* className() const override { return "TableBaseVC"; }

  void viewDidLoad() override;
  void setViewBackground() override {}

  int numberOfSections(phone::TableView& table) override { return 1; }
  int numberOfRows(phone::TableView& table, int section) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;

  std::vector<std::any>& tableArray() { return tableArray_; }
  const std::shared_ptr<phone::TableView>& baseTableView() const { return baseTableView_; }
  // A table set before the view loads is kept with its frame.
  void setBaseTableView(std::shared_ptr<phone::TableView> table) { baseTableView_ = std::move(table); }
  int mTableViewStyle() const { return mTableViewStyle_; }
  void setMTableViewStyle(int style) { mTableViewStyle_ = style; }

 protected:
  std::vector<std::any> tableArray_;
  std::shared_ptr<phone::TableView> baseTableView_;
  int mTableViewStyle_ = 0;
};

class CommonNC : public phone::NavigationController {
 public:
  CommonNC() = default;
  explicit CommonNC(std::shared_ptr<phone::ViewController> root) : phone::NavigationController(std::move(root)) {}
  const char* className() const override { return "CommonNC"; }
};

class UIAnimations {
 public:
  // Puts a 0.5 s layer transition of `type`/`subType` under "animation_" on
  // the layer of the window holding `from`, then sends the appearance calls:
  // from willDisappear, to willAppear, from didDisappear, to didAppear.
  static void AnimationTtransFromVC(phone::ViewController& from, phone::ViewController& to, const std::string& type,
                                    const std::string& subType);
  // The whole-screen switch every caller makes: the push-from-right
  // transition, then `to` presented over `from` without the platform's own
  // animation.
  static void presentWithPush(phone::ViewController& from, std::shared_ptr<phone::ViewController> to,
                              std::function<void()> completion = {});
};

}  // namespace kiv
