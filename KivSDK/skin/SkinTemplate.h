// A skin file as read: the image names and colour texts of the whole client
// ("/skin/public") and the further named values that single screens ask for
// by key ("/skin/customer"). A missing element leaves its field empty.
#pragma once

#include <map>
#include <string>

namespace kiv {

class SkinTemplate {
 public:
  std::string backgroundImage;        // "backgoundImage": the screen background
  std::string fontColor;              // colour text of the font
  std::string loginHeaderImage;       // the login form's header
  std::string backgoundColor;         // colour text of the background
  std::string topBackgoundImage;      // the navigation bar
  std::string toolBarBackgoundImage;  // tool bars
  std::string bottomBackgoundImage;   // the tab bar
  // Key to value of every element under "/skin/customer".
  std::map<std::string, std::string> otherAttrs;
  std::string loadingHeaderImage;  // the splash and launcher header
};

}  // namespace kiv
