/*
 * Builds the settings sub-screens, whose controls read their start values from the user defaults
 * and write each change straight back. The table screens share one path: viewDidLoad fills a list,
 * reloadData asks cellForRow for fresh cells, and a control's handler stores the new value, often
 * passing it to Global as well so that the running application follows. Controls are tied to their
 * setting by tag, so the tag given in cellForRow must match what the handler expects. The server
 * address, the home menu and the skin differ in that a button press commits them, and the first
 * two then pop the screen.
 */
#include "KivSDK/setting/SettingScreensVC.h"

#include <cmath>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/menu/SquareBaseVC.h"
#include "KivSDK/skin/SkinEngine.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/date.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image.h"
#include "platform/ui/web_view.h"

namespace kiv {

namespace {

phone::UserDefaults& defaults() { return phone::UserDefaults::standard(); }

// "Y" or absent.
bool onUnlessNo(const char* key) {
  auto v = defaults().stringForKey(key);
  // A missing value counts as on, so a switch that was never touched shows on. Any stored text
  // other than "Y", the empty one included, reads as off.
  return !v || *v == "Y";
}

// An empty stored value is treated like a missing one, so callers never show a caption with a
// blank number.
std::string storedOr(const char* key, const std::string& otherwise) {
  auto v = defaults().stringForKey(key);
  return v && !v->empty() ? *v : otherwise;
}

// Cuts blanks at both ends and keeps those inside: " a b \n" has b = 1 and e = 3, which gives the
// three characters "a b". Text of blanks alone gives an empty string, and the early return keeps
// npos out of the length sum.
std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  size_t b = text.find_first_not_of(blanks);
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(blanks);
  return text.substr(b, e - b + 1);
}

// The clear background lets the cell or view behind the text show through.
std::shared_ptr<phone::Label> caption(const phone::Rect& frame, const std::string& text) {
  auto label = std::make_shared<phone::Label>(frame);
  label->setBackgroundColor(phone::Color::clear());
  label->setText(text);
  return label;
}

// Makes a new cell at every call instead of reusing one, so the controls cellForRow adds cannot
// pile up on those of an earlier row. Taps leave no highlight; a screen that reacts to them must
// show it in another way.
std::shared_ptr<phone::TableViewCell> plainCell() {
  auto cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "");
  cell->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  return cell;
}

// The fallback serves empty text only; any other text goes through CommonUtil::leadingNumber and
// is cut to an int.
int leadingInt(const std::string& text, int otherwise) {
  if (text.empty()) return otherwise;
  return int(CommonUtil::leadingNumber(text));
}

}  // namespace

// Gives the nearest whole number for the positive ranges the sliders here use: 4.4 becomes 4.9 and
// then 4, while 4.5 becomes 5.0 and stays 5. Truncation runs toward zero, so a negative range
// would not round this way: -1 would give 0.
int roundSliderValue(double value) { return int(std::trunc(value + 0.5)); }

// ----- SettingServerVC -----

SettingServerVC::SettingServerVC() {}

void SettingServerVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  phone::View* v = view();
  caption_ = caption({30, 25, 250, 30}, Global::lang("inputServerIP"));
  v->addSubview(caption_);
  textField_ = std::make_shared<phone::TextField>(phone::Rect{30, 65, 250, 31});
  textField_->setBorderStyle(phone::TextBorderStyle::RoundedRect);
  // Starts from the address in force, or an empty field when there is none.
  textField_->setText(Global::serviceIP().value_or(""));
  textField_->setKeyboardType(phone::KeyboardType::URL);
  v->addSubview(textField_);
  // The width follows the view: a view 320 wide gives 250, the same as the text field above.
  confirm_ = std::make_shared<phone::Button>(phone::ButtonType::Custom,
                                             phone::Rect{30, 115, v->frame().width() - 70, 30});
  confirm_->setBackgroundImage(SkinEngine::sharedSkinEngine()->imageWithKey("commonLongButtonBg"));
  confirm_->setTitle(Global::lang("confirm"));
  confirm_->setTitleColor(phone::Color::black());
  confirm_->addTarget(this, &SettingServerVC::modifyPressed, phone::ControlEvents::TouchUpInside);
  v->addSubview(confirm_);
}

void SettingServerVC::modifyPressed(phone::Button&) {
  // Trimming comes before both checks, so blanks alone count as an empty field and a pasted
  // trailing newline does not reach the stored address.
  std::string address = trim(textField_->text());
  if (address.empty()) return;
  // A refused address is logged and reported, and the screen stays open with the typed text so
  // that it can be corrected.
  if (!phone::isLoadableWebURL(address)) {
    LogUtil::error("refused server address: " + address, className());
    UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), Global::lang("serverAddressInvalid"));
    return;
  }
  // Stored in the defaults to outlast this run and handed to Global so that the running
  // application uses the new address too. The screen closes only after both.
  defaults().setString("serviceIP", address);
  Global::setServiceIP(address);
  if (auto* nav = navigationController()) nav->popViewController(true);
}

// ----- SettingTableVC -----

void SettingTableVC::viewDidLoad() {
  if (!baseTableView_) {
    // The table is made to fill a view of 460 points (the screen below the
    // status bar) and then follows the height the bars leave the view.
    phone::Rect f = view()->frame();
    // The view gets its 460 height before the table is added, so both start at the same size and
    // the flexible mask has a matching base to resize from.
    view()->setFrame({f.x(), f.y(), f.width(), 460});
    setBaseTableView(std::make_shared<phone::TableView>(phone::Rect{0, 0, f.width(), 460}, phone::TableViewStyle::Grouped));
    baseTableView_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  }
  TableBaseVC::viewDidLoad();
  // The rows come from items_, so the subclass must fill it before the table reloads; numberOfRows
  // returns 0 until then.
  buildItems();
  baseTableView_->reloadData();
}

std::optional<double> SettingTableVC::heightForRow(phone::TableView&, phone::IndexPath indexPath) {
  // A row outside items_ gets no height of its own instead of reading past the end of the vector.
  if (indexPath.row < 0 || indexPath.row >= int(items_.size())) return std::nullopt;
  return double(items_[size_t(indexPath.row)].height);
}

// ----- SettingSystemVC -----

const char* SettingSystemVC::keyOfTag(int tag) {
  // Links a row's tag to its default for both reading in cellForRow and writing in valueChanged.
  // An unknown tag gives a null pointer, which both callers test before use.
  switch (tag) {
    case 0: return "canPush";
    case 1: return "autoUpgrade";
    case 2: return "autoLogin";
    default: return nullptr;
  }
}

void SettingSystemVC::buildItems() {
  // The tags 0 to 2 are the ones keyOfTag knows; a new switch needs a case there as well, or its
  // changes are not stored.
  items_ = {SettingItem(Global::lang("messagePush"), "Switch", "", 0),
            SettingItem(Global::lang("upgradeTip"), "Switch", "", 1),
            SettingItem(Global::lang("autoLogin"), "Switch", "", 2)};
}

std::shared_ptr<phone::TableViewCell> SettingSystemVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = plainCell();
  if (indexPath.row < 0 || indexPath.row >= int(items_.size())) return cell;
  const SettingItem& item = items_[size_t(indexPath.row)];
  cell->contentView()->addSubview(caption({10, 8, 140, 30}, item.cellTitle));
  auto sw = std::make_shared<phone::Switch>(phone::Rect{180, 10, 79, 27});
  sw->setTag(item.tag);
  // The state is set before the target is added, so filling the cell cannot be taken for a change
  // by the user.
  if (const char* key = keyOfTag(item.tag)) sw->setOn(onUnlessNo(key));
  sw->addTarget(this, &SettingSystemVC::valueChanged, phone::ControlEvents::ValueChanged);
  cell->contentView()->addSubview(sw);
  return cell;
}

void SettingSystemVC::valueChanged(phone::Switch& sender) {
  // Writes the same "Y" and "N" that onUnlessNo reads back when the cell is next built.
  if (const char* key = keyOfTag(sender.tag())) defaults().setString(key, sender.isOn() ? "Y" : "N");
}

// ----- SettingShowVC -----

void SettingShowVC::buildItems() {
  items_.clear();
  items_.emplace_back(Global::lang("fontSize"), "Select", "", 0);
  // The home-menu row needs a signed-in user, since the menus are looked up by user id. Without
  // one the slider moves up from row 2 to row 1, which is why cellForRow and didSelectRow go by
  // cellType and not by row number.
  if (Global::user()) items_.emplace_back(Global::lang("indexSelect"), "Nav", "", 1);
  items_.emplace_back(Global::lang("squareItemCoumn"), "Slider", "", 2);
}

void SettingShowVC::viewWillAppear(bool animated) {
  SettingTableVC::viewWillAppear(animated);
  // Back from the home-menu chooser: the row shows the new choice.
  if (baseTableView_) baseTableView_->reloadData();
}

std::string SettingShowVC::indexMenuName() {
  auto code = defaults().stringForKey("indexModelCode");
  auto user = Global::user();
  if (code && !code->empty() && user) {
    // The stored code is looked up among this user's menus, so a code that is not found there
    // falls through to the default name. An entry found without a name gives an empty string.
    if (auto menu = MenuBO().getMenu(*code, user->userId)) return menu->menuName.value_or("");
  }
  return "默认首页";
}

// Repaints all the size buttons, so the earlier choice loses its mark in the same pass. A size
// that equals no tag leaves every button unmarked.
void SettingShowVC::markSize(int size) {
  for (const auto& b : sizeButtons_) {
    bool chosen = b->tag() == size;
    b->setBackgroundColor(chosen ? phone::Color::blue() : phone::Color::white());
    b->setTitleColor(chosen ? phone::Color::white() : phone::Color::black());
  }
}

std::shared_ptr<phone::TableViewCell> SettingShowVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = plainCell();
  if (indexPath.row < 0 || indexPath.row >= int(items_.size())) return cell;
  const SettingItem& item = items_[size_t(indexPath.row)];
  phone::View* content = cell->contentView();
  if (item.cellType == "Select") {
    content->addSubview(caption({10, 5, 140, 30}, item.cellTitle));
    auto stored = defaults().stringForKey("fontSize");
    // The first display settles the default size: 14 is stored and handed to Global, so the marked
    // button and the size in force agree before anything is pressed.
    if (!stored || stored->empty()) {
      defaults().setString("fontSize", "14");
      Global::setFontSize(14);
      stored = "14";
    }
    // Every reload builds new buttons; the old ones are dropped here so that markSize paints only
    // those now in the cell.
    sizeButtons_.clear();
    const char* keys[] = {"small", "middle", "big"};
    const int sizes[] = {12, 14, 16};
    for (int i = 0; i < 3; ++i) {
      // The buttons start at x = 180, 214 and 248, each 25 wide with a gap of 9.
      auto b = std::make_shared<phone::Button>(phone::ButtonType::Custom, phone::Rect{180.0 + 34 * i, 10, 25, 25});
      b->setTitle(Global::lang(keys[i]));
      b->setTitleColor(phone::Color::black());
      b->titleLabel()->setFont(phone::Font::named("Helvetica", sizes[i]));
      // The tag carries the font size itself, which selectPressed and markSize read back.
      b->setTag(sizes[i]);
      b->addTarget(this, &SettingShowVC::selectPressed, phone::ControlEvents::TouchUpInside);
      content->addSubview(b);
      sizeButtons_.push_back(b);
    }
    const std::string& s = *stored;
    // Only the three known texts reach std::stoi, so it cannot throw on odd stored data. A stored
    // "13" gives 0, which matches no button.
    int size = (s == "12" || s == "14" || s == "16") ? std::stoi(s) : 0;
    markSize(size);
  } else if (item.cellType == "Nav") {
    content->addSubview(caption({10, 5, 140, 30}, item.cellTitle));
    cell->setAccessoryType(phone::TableViewCellAccessory::DisclosureIndicator);
    content->addSubview(caption({100, 5, 120, 30}, "(" + indexMenuName() + ")"));
  } else if (item.cellType == "Slider") {
    std::string stored = storedOr("SquareItemCoumn", "3");
    // Kept as a member because sliderChanged rewrites the caption in place while the thumb moves,
    // without reloading the table.
    columnCaption_ = caption({10, 5, 150, 30},
                             Global::lang("squareItemCoumn") + "(" + stored + Global::lang("coumn") + ")");
    content->addSubview(columnCaption_);
    auto slider = std::make_shared<phone::Slider>(phone::Rect{180, 8, 100, 30});
    slider->setMinimumValue(3);
    slider->setMaximumValue(6);
    // Continuous means the handler runs during the drag and not only at its end, so the caption
    // follows the finger and the default is written many times.
    slider->setContinuous(true);
    slider->setTag(2);
    slider->setValue(leadingInt(stored, 3));
    slider->addTarget(this, &SettingShowVC::sliderChanged, phone::ControlEvents::ValueChanged);
    content->addSubview(slider);
  }
  return cell;
}

void SettingShowVC::didSelectRow(phone::TableView&, phone::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= int(items_.size())) return;
  const SettingItem& item = items_[size_t(indexPath.row)];
  // The other rows are worked through their own controls, so a tap beside these does nothing.
  if (item.cellType != "Nav") return;
  auto chooser = std::make_shared<IndexModelSelectVC>();
  chooser->setTitle(item.cellTitle);
  if (auto* nav = navigationController()) nav->pushViewController(chooser, true);
}

// Marks, stores and applies the size at once; there is no confirm step.
void SettingShowVC::selectPressed(phone::Button& sender) {
  int size = sender.tag();
  markSize(size);
  defaults().setString("fontSize", std::to_string(size));
  Global::setFontSize(size);
  Global::setForceLoadViewDate(phone::now());
}

void SettingShowVC::sliderChanged(phone::Slider& sender) {
  // Only the stored and shown number is rounded; the thumb stays where the finger left it. At 4.6
  // the caption and the default say 5, and the next rebuild of the cell puts the thumb on 5.
  int n = roundSliderValue(sender.value());
  if (columnCaption_)
    columnCaption_->setText(Global::lang("squareItemCoumn") + "(" + std::to_string(n) + Global::lang("coumn") + ")");
  defaults().setString("SquareItemCoumn", std::to_string(n));
  Global::setForceLoadViewDate(phone::now());
}

// ----- IndexModelSelectVC -----

void IndexModelSelectVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  // Opens with nothing chosen, even when a home menu is already stored, so saving has no effect
  // until a row is tapped.
  selectedIndex_ = -1;
  menus_.clear();
  // Without a signed-in user, or when the query gives no result, the list stays empty and the
  // table shows no rows.
  if (auto user = Global::user()) {
    if (auto menus = MenuBO().getMenuByParentId(std::string(), user->userId)) menus_ = *menus;
  }
  baseTableView_->reloadData();
}

std::shared_ptr<phone::TableViewCell> IndexModelSelectVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = plainCell();
  if (indexPath.row < 0 || indexPath.row >= int(menus_.size())) return cell;
  cell->contentView()->addSubview(caption({30, 5, 140, 30}, menus_[size_t(indexPath.row)]->menuName.value_or("")));
  // The checkmark is the only sign of the choice, as plainCell turns the selection highlight off.
  cell->setAccessoryType(indexPath.row == selectedIndex_ ? phone::TableViewCellAccessory::Checkmark
                                                         : phone::TableViewCellAccessory::DisclosureIndicator);
  return cell;
}

void IndexModelSelectVC::didSelectRow(phone::TableView& table, phone::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= int(menus_.size())) return;
  // Only remembers the row; the reload moves the checkmark, and nothing is stored before the right
  // bar button is pressed.
  selectedIndex_ = indexPath.row;
  table.reloadData();
}

void IndexModelSelectVC::createRightBarItemView() {
  createstaStandardRightBarItemView();
  rightButton_->setTitle("选择");
  // The button is made once and dressed again at every refresh: the screen
  // stays its one target.
  rightButton_->removeTarget(this);
  rightButton_->addTarget(this, &IndexModelSelectVC::savePressed, phone::ControlEvents::TouchUpInside);
}

void IndexModelSelectVC::savePressed(phone::Button&) { saveSelectItem(); }

void IndexModelSelectVC::saveSelectItem() {
  // Covers the -1 of an untouched list; the screen then stays open.
  if (selectedIndex_ < 0 || selectedIndex_ >= int(menus_.size())) return;
  // The chosen entry's code is what the launcher and the display screen
  // read; the user's menus themselves stay as the back office sent them.
  const auto& chosen = menus_[size_t(selectedIndex_)];
  defaults().setString("indexModelCode", chosen->menuCode.value_or(""));
  // Going back makes SettingShowVC reload in viewWillAppear, after the new code has been stored,
  // so its row shows the new name.
  if (auto* nav = navigationController()) nav->popViewController(true);
}

// ----- SettingLogVC -----

void SettingLogVC::buildItems() {
  // cellForRow tells the two sliders apart by row and sliderChanged by tag, so order and tags must
  // change together. The days row has no title here because its caption is built with the current
  // number in it.
  items_ = {SettingItem(Global::lang("logOpen"), "Switch", "", 0), SettingItem("", "Slider", "", 1),
            SettingItem(Global::lang("logWriteLevel"), "Slider", "", 2)};
  // heightForRow hands this out for the days row alone; the others keep SettingItem's own height.
  items_[1].height = 60;
}

std::string SettingLogVC::intToStringLevel(int level) {
  // Level 1 and any number outside 2 and 3 read as error.
  if (level == 3) return Global::lang("info");
  if (level == 2) return Global::lang("debug");
  return Global::lang("error");
}

int SettingLogVC::shownLevel() {
  auto stored = defaults().stringForKey("logLevel");
  // The stored level wins over the one in force, which serves only while nothing has been stored.
  if (stored && !stored->empty()) return leadingInt(*stored, Global::debugLevel());
  return Global::debugLevel();
}

std::shared_ptr<phone::TableViewCell> SettingLogVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = plainCell();
  if (indexPath.row < 0 || indexPath.row >= int(items_.size())) return cell;
  const SettingItem& item = items_[size_t(indexPath.row)];
  phone::View* content = cell->contentView();
  if (item.cellType == "Switch") {
    content->addSubview(caption({10, 8, 140, 30}, item.cellTitle));
    auto sw = std::make_shared<phone::Switch>(phone::Rect{180, 10, 79, 27});
    sw->setTag(item.tag);
    sw->setOn(onUnlessNo("isWriteLog"));
    sw->addTarget(this, &SettingLogVC::valueChanged, phone::ControlEvents::ValueChanged);
    content->addSubview(sw);
    // Switch rows end here; everything below builds a slider row.
    return cell;
  }
  auto slider = std::make_shared<phone::Slider>(phone::Rect{140, 10, 140, 30});
  slider->setContinuous(true);
  slider->setTag(item.tag);
  if (indexPath.row == 1) {
    // Seven days is both the fallback and the slider's lower end.
    std::string stored = storedOr("logSaveDays", "7");
    slider->setMinimumValue(7);
    slider->setMaximumValue(30);
    slider->setValue(leadingInt(stored, 7));
    daysCaption_ = caption({10, 8, 120, 30}, Global::lang("logSaveDay") + "(" + stored + Global::lang("day") + ")");
    content->addSubview(daysCaption_);
  } else {
    int level = shownLevel();
    // The range 1 to 3 covers the levels intToStringLevel names.
    slider->setMinimumValue(1);
    slider->setMaximumValue(3);
    slider->setValue(level);
    levelCaption_ = caption({10, 8, 120, 30}, Global::lang("logWriteLevel") + "(" + intToStringLevel(level) + ")");
    content->addSubview(levelCaption_);
  }
  slider->addTarget(this, &SettingLogVC::sliderChanged, phone::ControlEvents::ValueChanged);
  content->addSubview(slider);
  return cell;
}

void SettingLogVC::valueChanged(phone::Switch& sender) {
  if (sender.tag() != 0) return;
  defaults().setString("isWriteLog", sender.isOn() ? "Y" : "N");
  // Handed to Global as well, so logging follows the switch without a restart.
  Global::setIsWriteLog(sender.isOn());
}

void SettingLogVC::sliderChanged(phone::Slider& sender) {
  // One handler serves both sliders, and the tag picks the setting. The days go to the defaults
  // alone, while the level also goes to Global. A level position of 2.5 becomes 3 and shows as
  // info.
  int n = roundSliderValue(sender.value());
  if (sender.tag() == 1) {
    if (daysCaption_)
      daysCaption_->setText(Global::lang("logSaveDay") + "(" + std::to_string(n) + Global::lang("day") + ")");
    defaults().setString("logSaveDays", std::to_string(n));
  } else if (sender.tag() == 2) {
    if (levelCaption_) levelCaption_->setText(Global::lang("logWriteLevel") + "(" + intToStringLevel(n) + ")");
    defaults().setString("logLevel", std::to_string(n));
    Global::setDebugLevel(n);
  }
}

// ----- SettingSkinVC -----

void SettingSkinVC::viewDidLoad() {
  TableBaseVC::viewDidLoad();
  baseTableView_->setSeparatorStyle(phone::TableViewCellSeparatorStyle::None);
  skins_.clear();
  if (auto all = SkinBO().getAllSkins()) skins_ = *all;
  // Kept as a member so that cellForRow can frame the current skin and btnPressed can tell a real
  // change from a second tap.
  skinKey_ = storedOr("skinUsed", "default");
  baseTableView_->reloadData();
}

// Two skins share a row, rounded up: five skins give (5 + 1) / 2 = 3 rows, the last holding one.
int SettingSkinVC::numberOfRows(phone::TableView&, int) { return int((skins_.size() + 1) / 2); }

std::shared_ptr<phone::TableViewCell> SettingSkinVC::cellForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto cell = plainCell();
  for (int side = 0; side < 2; ++side) {
    // Row 2 covers the indexes 4 and 5; with five skins the second is past the end, so the loop
    // stops and the right half stays empty.
    size_t index = size_t(indexPath.row) * 2 + size_t(side);
    if (index >= skins_.size()) break;
    const auto& skin = skins_[index];
    auto square = std::make_shared<UISquareItem>(side == 0 ? 30 : 180, 20, 110, 174);
    // An image name is set first; the picture found below replaces the icon only when that skin's
    // folder has one.
    square->setImageName(skin->skinLogo.value_or(""));
    // The preview lies in the skin's own folder.
    if (auto logo = SkinEngine(skin->skinKey.value_or("")).getImageWithPath(skin->skinLogo.value_or("")))
      square->icon()->setImage(logo);
    square->setTitle(skin->skinName.value_or(""));
    square->setTitleColor(phone::Color::black());
    // The tag is the index into skins_, not the side, so btnPressed finds the skin without knowing
    // the row.
    square->setTag(int(index));
    square->addTarget(this, &SettingSkinVC::btnPressed, phone::ControlEvents::TouchUpInside);
    bool current = skin->skinKey.value_or("") == skinKey_;
    square->setBackgroundImage(phone::Image::named(current ? "kuang" : "unselected_kuang"));
    cell->contentView()->addSubview(square);
  }
  return cell;
}

void SettingSkinVC::btnPressed(UISquareItem& square) {
  int index = square.tag();
  if (index < 0 || index >= int(skins_.size())) return;
  std::string key = skins_[size_t(index)]->skinKey.value_or("");
  // Pressing the skin in use ends here and spares the reload and repainting below.
  if (key == skinKey_) return;
  skinKey_ = key;
  defaults().setString("skinUsed", key);
  // The engine is reloaded before anything is repainted, because the background colour is taken
  // from the shared engine. The bars, buttons and background of this screen are then dressed again
  // one by one, as it is already on display.
  SkinEngine::reloadSkinEngine();
  if (auto color = SkinEngine::sharedSkinEngine()->getBackgroundColor()) view()->setBackgroundColor(*color);
  setTabBarBackgroundImage();
  setNavigationBarBackgroundImage();
  setViewBackground();
  createBackBtn();
  createRightBarItemView();
  updateOtherView();
  // The cells are rebuilt after skinKey_ has changed, which moves the frame to the new skin.
  baseTableView_->reloadData();
  Global::setForceLoadViewDate(phone::now());
}

}  // namespace kiv
