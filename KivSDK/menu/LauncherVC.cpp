/*
 * Runs start-up in a fixed order: viewDidLoad builds the status view and schedules loadInitView,
 * which synchronises through a DataManager and then calls gotoIndex. Progress texts arrive in
 * respondsToDelegate and reach the label by way of the main run loop. gotoIndex reads the stored
 * style and tries one opener; an opener that returns false has presented nothing, so the default
 * grid can still follow. Successful openers end in presentHome, which records the home screen in
 * the weak home_.
 */
#include "KivSDK/menu/LauncherVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/menu/KivMainVC.h"
#include "KivSDK/menu/MenuSquareBaseVC.h"
#include "KivSDK/menu/MoreTabItemVC.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/bars.h"
#include "platform/ui/font.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

namespace {
constexpr const char* kMoreTitle = "更多";
}

LauncherVC::LauncherVC() = default;

// Drops the delayed start that viewDidLoad registered with this launcher as its key.
LauncherVC::~LauncherVC() { phone::RunLoop::main().cancelPerforms(this); }

void LauncherVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  const double width = v->frame().width();

  headerView_ = std::make_shared<phone::ImageView>(phone::Rect{30, 42, 260, 100});
  headerView_->setImage(SkinEngine::sharedSkinEngine()->getLoadingHeaderImage());
  v->addSubview(headerView_);

  loadingView_ = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::White);
  loadingView_->setFrame({width / 2 - 20, 280, 40, 40});
  loadingView_->setHidden(false);
  loadingView_->setHidesWhenStopped(true);
  loadingView_->setColor(SquareBaseVC::textColor(1));
  loadingView_->startAnimating();
  v->addSubview(loadingView_);

  loadingLabel_ = std::make_shared<phone::Label>(phone::Rect{width / 2 - 100, 330, 200, 30});
  loadingLabel_->setBackgroundColor(phone::Color::clear());
  loadingLabel_->setTextColor(SquareBaseVC::textColor(1));
  loadingLabel_->setTextAlignment(phone::TextAlignment::Center);
  loadingLabel_->setFont(phone::Font::system(Global::fontSize()));
  loadingLabel_->setText(Global::lang("dataIniting"));
  v->addSubview(loadingLabel_);

  // The closure holds the launcher weakly, so the pending start neither keeps it alive nor calls
  // it after its end.
  std::weak_ptr<phone::ViewController> weak = weak_from_this();
  phone::RunLoop::main().performAfter(
      phone::Seconds(kStartDelay),
      [weak] {
        if (auto me = std::dynamic_pointer_cast<LauncherVC>(weak.lock())) me->loadInitView();
      },
      this);
}

void LauncherVC::loadInitView() {
  // A second call returns here, so the synchronisation runs at most once for each launcher.
  if (started_) return;
  started_ = true;
  {
    // The inner block destroys the manager before the home screen is opened.
    DataManager manager;
    auto me = std::dynamic_pointer_cast<LauncherVC>(self());
    manager.setDelegate(std::weak_ptr<DataManagerDelegate>(me));
    manager.initData();
  }
  gotoIndex();
}

void LauncherVC::respondsToDelegate(const std::string& message) {
  std::weak_ptr<phone::ViewController> weak = weak_from_this();
  // The text is captured by value because the caller's string may be gone when the loop runs the
  // closure; a launcher that has ended by then is skipped.
  phone::RunLoop::main().post([weak, message] {
    if (auto me = std::dynamic_pointer_cast<LauncherVC>(weak.lock())) me->showText(message);
  });
}

void LauncherVC::showText(const std::string& text) {
  if (loadingLabel_) loadingLabel_->setText(text);
}

void LauncherVC::presentHome(std::shared_ptr<phone::ViewController> home) {
  // home_ has to be set before the move below, which leaves the parameter empty. Being weak, it
  // does not keep the home screen alive.
  home_ = home;
  UIAnimations::presentWithPush(*this, std::move(home));
}

void LauncherVC::gotoIndex() {
  // While a presented home screen is alive, further calls do nothing.
  if (!home_.expired()) return;
  auto& defaults = phone::UserDefaults::standard();
  auto user = Global::user();

  std::shared_ptr<MenuModel> homeEntry;
  // homeEntry stays null without a stored code, without a signed-in user, or when the user has no
  // shown entry of that code. "SQUARE" then falls through to the default grid, while "TAB" merely
  // loses its preselected tab.
  if (auto code = defaults.stringForKey("indexModelCode"); code && !code->empty() && user) {
    MenuBO bo;
    homeEntry = bo.getMenu(*code, user->userId);
  }

  const std::string style = defaults.stringForKey("IndexModel").value_or("");
  if (style == "TAB") {
    if (gotoTabBar(homeEntry)) return;
    // Without a single tab the user would be left on the launcher with no
    // way out; the home grid at least offers the logout.
    LogUtil::error("the tab home screen has no top-level entry to show; the home grid opens instead", className());
  } else if (style == "SQUARE") {
    if (homeEntry && gotoEntryScreen(homeEntry)) return;
  } else if (!style.empty()) {
    if (gotoNamedScreen(style)) return;
  }
  gotoDefaultIndex();
}

bool LauncherVC::gotoNamedScreen(const std::string& name) {
  // The launcher itself as the home screen would synchronise and open
  // another launcher, for ever.
  if (name == className()) {
    LogUtil::error("the home style names the launcher itself; the home grid opens instead", className());
    return false;
  }
  auto made = createScreen(name);
  // The cast also refuses screens that are view controllers but not BaseVC, such as those built on
  // BaseTabBarVC. A null result from createScreen skips the message below.
  auto screen = std::dynamic_pointer_cast<BaseVC>(made);
  if (!screen) {
    if (made) LogUtil::error("the home style \"" + name + "\" is not a base screen; the home grid opens instead", className());
    return false;
  }
  // Handed nothing, as the home grid is: a menu grid shows the top level.
  screen->initData(ScreenInput());
  screen->setHiddenNavBtn(true);
  presentHome(std::make_shared<CommonNC>(screen));
  return true;
}

bool LauncherVC::gotoEntryScreen(const std::shared_ptr<MenuModel>& homeEntry) {
  auto screen = MenuSquareBaseVC::createMenuScreen(homeEntry->linkUri.value_or(""), homeEntry);
  if (!screen) return false;
  if (auto* base = dynamic_cast<BaseVC*>(screen.get())) base->setHiddenNavBtn(true);
  screen->setTitle(homeEntry->menuName.value_or(""));
  presentHome(std::make_shared<CommonNC>(screen));
  return true;
}

bool LauncherVC::gotoTabBar(const std::shared_ptr<MenuModel>& homeEntry) {
  // Entries without a registered screen are dropped before counting, so the tab limits below apply
  // to openable entries only.
  const auto top = MenuSquareBaseVC::openableMenus(MenuSquareBaseVC::userMenus(""), className());
  if (top.empty()) return false;

  const size_t n = top.size();
  std::vector<std::shared_ptr<phone::ViewController>> tabs;
  Value::List names;
  int selected = 0;
  for (size_t i = 0; i < n; ++i) {
    // Up to five entries get a tab each. From six on, only indexes 0 to 3 do and a fifth tab
    // collects the rest: with 8 entries, four have their own tab and four go to the grid behind
    // it.
    if (n >= 6 && i > 3) break;
    const auto& entry = top[i];
    const std::string name = entry->menuName.value_or("");
    names.emplace_back(name);
    // An entry past the fourth tab is never compared when there are six or more, so the first tab
    // stays selected.
    if (homeEntry && homeEntry->menuId == entry->menuId) selected = int(i);
    auto screen = createScreen(entry->linkUri.value_or(""), ScreenInput(entry));
    if (!screen) continue;  // registered a moment ago; never expected
    if (auto* base = dynamic_cast<BaseVC*>(screen.get())) base->setHiddenNavBtn(true);
    screen->setTitle(name);
    auto nav = std::make_shared<CommonNC>(screen);
    nav->setTabBarItem(std::make_shared<phone::TabBarItem>(
        name, phone::Image::named("tabbar_" + entry->iconName.value_or("")), int(i) + 1));
    tabs.push_back(nav);
  }
  if (n >= 6) {
    auto more = std::make_shared<MoreTabItemVC>();
    more->setTitle(kMoreTitle);
    // The names of the entries handled above tell the extra grid what to leave out. They are moved
    // away here, so names must not be read afterwards.
    more->initData(ScreenInput(Value(std::move(names))));
    more->setHiddenNavBtn(true);
    auto nav = std::make_shared<CommonNC>(more);
    nav->setTabBarItem(std::make_shared<phone::TabBarItem>(kMoreTitle, phone::Image::named("icon_more"), 4));
    tabs.push_back(nav);
  }

  auto controller = std::make_shared<phone::TabBarController>();
  controller->setViewControllers(std::move(tabs));
  controller->setSelectedIndex(selected);
  // The skin's image becomes the contents of the bar's layer, not a subview as in BaseTabBarVC.
  controller->tabBar()->layer().setContents(SkinEngine::sharedSkinEngine()->getBottomImage());
  presentHome(controller);
  return true;
}

void LauncherVC::gotoDefaultIndex() {
  auto home = BaseVC::initWithData<KivMainVC>(ScreenInput());
  home->setHiddenNavBtn(true);
  presentHome(std::make_shared<CommonNC>(home));
}

}  // namespace kiv
