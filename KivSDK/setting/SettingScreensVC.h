// The settings sub-screens: the server address, the switches, the display
// (font size, home menu, grid columns) with the home-menu chooser, the
// logging and the skins. Every value lives in the user defaults; those that
// act at once are also handed to Global.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "KivSDK/menu/MenuModel.h"
#include "KivSDK/setting/SettingItem.h"
#include "KivSDK/skin/SkinModel.h"
#include "platform/ui/controls.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

namespace kiv {

class UISquareItem;

// The slider value stored and shown: the position plus 0.5, truncated.
int roundSliderValue(double value);

class SettingServerVC : public BaseVC {
 public:
  SettingServerVC();
  const char* className() const override { return "SettingServerVC"; }
  void viewDidLoad() override;
  void setViewBackground() override {}
  // Stores the typed address (trimmed) when it is an http or https URL;
  // an empty field changes nothing, any other text is refused with a message.
  void modifyPressed(phone::Button& sender);

  phone::TextField* textField() const { return textField_.get(); }
  phone::Button* confirmButton() const { return confirm_.get(); }

 private:
  std::shared_ptr<phone::Label> caption_;
  std::shared_ptr<phone::TextField> textField_;
  std::shared_ptr<phone::Button> confirm_;
};

// A settings table of its own rows (a grouped table 460 high).
class SettingTableVC : public TableBaseVC {
 public:
  SettingTableVC() : TableBaseVC(1) {}
  void viewDidLoad() override;
  int numberOfRows(phone::TableView& table, int section) override { return int(items_.size()); }
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  const std::vector<SettingItem>& items() const { return items_; }

 protected:
  virtual void buildItems() = 0;
  std::vector<SettingItem> items_;
};

class SettingSystemVC : public SettingTableVC {
 public:
  const char* className() const override { return "SettingSystemVC"; }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void valueChanged(phone::Switch& sender);
  // The user-default key of a row's tag.
  static const char* keyOfTag(int tag);

 protected:
  void buildItems() override;
};

class SettingShowVC : public SettingTableVC {
 public:
  const char* className() const override { return "SettingShowVC"; }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void viewWillAppear(bool animated) override;
  void selectPressed(phone::Button& sender);
  void sliderChanged(phone::Slider& sender);
  // The name the home-menu row shows: the signed-in user's entry of the
  // "indexModelCode" default, else "默认首页".
  static std::string indexMenuName();

  const std::vector<std::shared_ptr<phone::Button>>& sizeButtons() const { return sizeButtons_; }
  phone::Label* columnCaption() const { return columnCaption_.get(); }

 protected:
  void buildItems() override;

 private:
  void markSize(int size);
  std::vector<std::shared_ptr<phone::Button>> sizeButtons_;
  std::shared_ptr<phone::Label> columnCaption_;
};

// The home-menu chooser: the signed-in user's top-level entries; the chosen
// entry's code becomes the "indexModelCode" default.
class IndexModelSelectVC : public TableBaseVC {
 public:
  const char* className() const override { return "IndexModelSelectVC"; }
  void viewDidLoad() override;
  int numberOfRows(phone::TableView& table, int section) override { return int(menus_.size()); }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void createRightBarItemView() override;
  void saveSelectItem();

  int selectedIndex() const { return selectedIndex_; }
  const std::vector<std::shared_ptr<MenuModel>>& menus() const { return menus_; }

 private:
  void savePressed(phone::Button& sender);

  int selectedIndex_ = -1;
  std::vector<std::shared_ptr<MenuModel>> menus_;
};

class SettingLogVC : public SettingTableVC {
 public:
  const char* className() const override { return "SettingLogVC"; }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void valueChanged(phone::Switch& sender);
  void sliderChanged(phone::Slider& sender);
  static std::string intToStringLevel(int level);
  // The level the slider starts at: the stored "logLevel", else the level
  // in force.
  static int shownLevel();

  phone::Label* daysCaption() const { return daysCaption_.get(); }
  phone::Label* levelCaption() const { return levelCaption_.get(); }

 protected:
  void buildItems() override;

 private:
  std::shared_ptr<phone::Label> daysCaption_, levelCaption_;
};

class SettingSkinVC : public TableBaseVC {
 public:
  const char* className() const override { return "SettingSkinVC"; }
  void viewDidLoad() override;
  int numberOfRows(phone::TableView& table, int section) override;
  std::optional<double> heightForRow(phone::TableView& table, phone::IndexPath indexPath) override { return 200; }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void btnPressed(UISquareItem& square);

  const std::string& skinKey() const { return skinKey_; }
  const std::vector<std::shared_ptr<SkinModel>>& skins() const { return skins_; }

 private:
  std::string skinKey_;
  std::vector<std::shared_ptr<SkinModel>> skins_;
};

}  // namespace kiv
