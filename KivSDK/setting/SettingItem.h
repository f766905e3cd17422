// The rows and groups of the settings tables.
#pragma once

#include <string>
#include <vector>

namespace kiv {

// One row of a settings table.
class SettingItem {
 public:
  SettingItem() = default;
  SettingItem(std::string title, std::string type, std::string uri, int tag)
      : cellTitle(std::move(title)), cellType(std::move(type)), uri(std::move(uri)), tag(tag) {}
  static SettingItem initWithTitle(std::string title, std::string type, std::string uri, int tag) {
    return SettingItem(std::move(title), std::move(type), std::move(uri), tag);
  }

  std::string cellTitle;  // the caption, already looked up
  std::string cellType;   // "nav", "flush", "version", "Switch", "Slider", "Select", "Nav"
  std::string uri;        // on a "nav" row of the root: the screen it opens
  int tag = 0;
  int height = 42;
};

// One group of the settings root.
class SettingSection {
 public:
  SettingSection() = default;
  SettingSection(std::string title, std::vector<SettingItem> items, bool showLabel)
      : labelTitle(std::move(title)), itemArray(std::move(items)), isShowTitle(showLabel) {}

  std::string labelTitle;
  std::vector<SettingItem> itemArray;
  bool isShowTitle = false;
};

}  // namespace kiv
