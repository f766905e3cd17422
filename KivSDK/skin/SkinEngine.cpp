/*
 * Loads one skin and answers images and colours from it. load() finds the database row, picks the
 * package or the Documents folder as root, has the skin file parsed and joins the root with the
 * finder path; afterwards the engine's members stay as they are. Image getters pass a name from
 * the template to getImageWithPath, which tries the package before the skin's own folder, and
 * colour getters pass their text to strToColor. A failed load is logged and keeps what was set up
 * to then, so the getters can still be called.
 */
#include "KivSDK/skin/SkinEngine.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/skin/SkinParser.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {

const char* const kLogTitle = "skin";
const char* const kDefaultSkin = "default";

// Returned by reference, so that reloadSkinEngine can empty the holder and sharedSkinEngine can
// fill it.
std::shared_ptr<SkinEngine>& shared() {
  static std::shared_ptr<SkinEngine> engine;
  return engine;
}

// A file name that stays in its folder.
bool isPlainName(const std::string& name) {
  // ".." is refused anywhere, so "a..b.png" fails too. A zero byte would end the path early once
  // it is used as a C string.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// A relative path whose every step is a plain name ("skins/default/skin.xml").
bool isPathBelow(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  // "<=" gives a trailing separator an empty last step, which is refused: for "skins/" the second
  // round starts at 6, the size, and finds "".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(start, end - start);
    if (step.empty() || step == "." || step.find("..") != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

// A finder path as the skin root takes it: it starts with the separator (the
// root carries none at its end), and its steps are plain names. Without the
// leading separator the joined path would name a sibling of the root.
bool isFinderPath(const std::string& path) {
  if (path.empty() || path.front() != '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  size_t start = 1;
  // "<" rather than "<=" here: "/images/" ends after the step "images", so the trailing separator
  // that getImageWithPath needs is allowed. Empty steps pass as well.
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string step = path.substr(start, end - start);
    if (step == "." || step.find("..") != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The extension of an image file name ("png", "jpg", "jpeg"), or empty.
std::string imageExtension(const std::string& name) {
  // A leading dot does not start an extension. The result keeps the letter case of the name
  // ("A.PNG" gives "PNG"), because callers use it to look up the file and to cut the name.
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string ext = lower(name.substr(dot + 1));
  return ext == "png" || ext == "jpg" || ext == "jpeg" ? name.substr(dot + 1) : "";
}

// Whether the package holds an image of that name, found as the platform
// finds images by name: in the resources folder or its "images" folder, the
// "@2x" file first, then the plain one; a name without extension as a PNG,
// then a JPEG.
bool packageHasImage(const std::string& name) {
  std::string ext = imageExtension(name);
  std::string stem = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
  if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) stem.resize(stem.size() - 3);
  std::vector<std::string> exts =
      ext.empty() ? std::vector<std::string>{"png", "jpg", "jpeg"} : std::vector<std::string>{ext};
  const phone::Bundle& bundle = phone::Bundle::main();
  for (const char* folder : {"", "images"})
    for (const auto& e : exts)
      for (const std::string& n : {stem + "@2x", stem})
        if (bundle.pathForResource(n, e, folder)) return true;
  return false;
}

// The navigation-bar image of platform version 7.0 and later: "_ios7" after
// the name, before its extension when it has one ("nav.png" is "nav_ios7.png").
std::string ios7Name(const std::string& name) {
  // An empty name must stay empty, or the lookup would search for an image called "_ios7".
  if (name.empty()) return name;
  std::string ext = imageExtension(name);
  if (ext.empty()) return name + "_ios7";
  return name.substr(0, name.size() - ext.size() - 1) + "_ios7." + ext;
}

// One part of a colour text: a decimal number from 0 to 255, blanks around
// it allowed.
std::optional<double> colourPart(const std::string& text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  std::string s = text.substr(b, e - b + 1);
  double value = 0;
  size_t i = 0;
  bool digits = false;
  // Stopping as soon as the value passes 255 also keeps a long run of digits from growing without
  // bound.
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    value = value * 10 + (s[i] - '0');
    digits = true;
    if (value > 255) return std::nullopt;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      value += (s[i] - '0') * scale;
      scale /= 10;
      digits = true;
      ++i;
    }
  }
  // Needs at least one digit and no leftover text: ".5" and "5." pass, while ".", "-1" and "1e2"
  // do not. The range is tested again because a fraction can pass the limit, as in "255.5".
  if (!digits || i != s.size() || value > 255) return std::nullopt;
  return value;
}

// All inputs run from 0 to 1. The hue circle has six sectors, and fmod brings hue 1 back to 0. For
// "127.5|255|255" the hue is 0.5, so the sector is 3 and f is 0; p is 0, q is 1, and the result is
// (0, 1, 1), cyan.
phone::Color fromHSB(double h, double s, double v, double a) {
  if (s <= 0) return {v, v, v, a};
  double sector = std::fmod(h, 1.0) * 6;
  int i = static_cast<int>(std::floor(sector));
  double f = sector - i;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, a};
    case 1:
      return {q, v, p, a};
    case 2:
      return {p, v, t, a};
    case 3:
      return {p, q, v, a};
    case 4:
      return {t, p, v, a};
    default:
      return {v, p, q, a};
  }
}

}  // namespace

std::shared_ptr<SkinEngine> SkinEngine::sharedSkinEngine() {
  // "skinUsed" is read only when the engine is made, so a changed setting has no effect until
  // reloadSkinEngine runs.
  if (!shared()) {
    auto used = phone::UserDefaults::standard().stringForKey("skinUsed");
    shared() = std::make_shared<SkinEngine>(CommonUtil::isEmpty(used) ? std::string(kDefaultSkin) : *used);
  }
  return shared();
}

// Whoever still holds the old pointer keeps the old skin; ask sharedSkinEngine() again to see the
// new one.
void SkinEngine::reloadSkinEngine() {
  shared().reset();
  sharedSkinEngine();
}

SkinEngine::SkinEngine() : SkinEngine(kDefaultSkin) {}

// The empty template comes before load(), which may return early; the getters use temp_ without a
// null test.
SkinEngine::SkinEngine(const std::string& skinName) : temp_(std::make_shared<SkinTemplate>()) { load(skinName); }

void SkinEngine::load(const std::string& skinName) {
  SkinBO bo;
  skin_ = std::dynamic_pointer_cast<SkinModel>(bo.getData(skinName));
  // The name test avoids asking for the "default" row twice.
  if (!skin_ && skinName != kDefaultSkin) skin_ = std::dynamic_pointer_cast<SkinModel>(bo.getData(kDefaultSkin));
  if (!skin_) {
    LogUtil::error("no skin row for \"" + skinName + "\" nor for \"default\"", kLogTitle);
    return;
  }

  fs::path rootFolder =
      skin_->isSystem.value_or("") == "1" ? phone::Bundle::main().resourcesFolder() : phone::documentsFolder();
  // Both the skin file and the finder path are joined with their own separator, so the root must
  // end without one; a root of just "/" is kept.
  std::string root = rootFolder.string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  std::string file = skin_->xmlFileName.value_or("");
  if (!isPathBelow(file)) {
    LogUtil::error("skin file name refused: \"" + file + "\"", kLogTitle);
    return;
  }
  SkinParser parser;
  if (!parser.parseFile(root + "/" + file)) {
    LogUtil::error("skin file cannot be read: " + root + "/" + file, kLogTitle);
    return;
  }
  temp_ = parser.temp();

  // Without a usable finder path the template still counts: colours and package images work, and
  // only the skin's own image files are out of reach.
  const auto& finder = parser.finderPath();
  if (!finder) {
    LogUtil::error("skin file has no finderPath: " + file, kLogTitle);
  } else if (!isFinderPath(*finder)) {
    LogUtil::error("skin finder path refused: \"" + *finder + "\"", kLogTitle);
  } else {
    // Plain joining, so both separators matter: "/app" and "/skins/red/" with "bg.png" give
    // "/app/skins/red/bg.png"; without the last one it would be "/app/skins/redbg.png".
    skinResourcesPath_ = root + *finder;
  }
}

std::shared_ptr<phone::Image> SkinEngine::getImageWithPath(const std::string& name) const {
  if (name.empty()) return nullptr;
  if (!isPlainName(name)) {
    LogUtil::error("skin image name refused: \"" + name + "\"", kLogTitle);
    return nullptr;
  }
  // A package image hides a file of the same name in the skin's folder.
  if (packageHasImage(name)) return phone::Image::named(name);
  // With an empty folder path the bare name would be looked up in the working directory.
  if (skinResourcesPath_.empty()) return nullptr;
  std::string path = skinResourcesPath_ + name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  return phone::Image::named(path);
}

std::shared_ptr<phone::Image> SkinEngine::getBackgroundImage() const {
  return getImageWithPath(temp_->backgroundImage);
}

std::shared_ptr<phone::Image> SkinEngine::getTopImage() const {
  const std::string& name = temp_->topBackgoundImage;
  // There is no second try with the plain name when the "_ios7" image is absent.
  return getImageWithPath(CommonUtil::systemVersion() >= 7.0 ? ios7Name(name) : name);
}

std::shared_ptr<phone::Image> SkinEngine::getBottomImage() const {
  return getImageWithPath(temp_->bottomBackgoundImage);
}

std::shared_ptr<phone::Image> SkinEngine::getLoadingHeaderImage() const {
  return getImageWithPath(temp_->loadingHeaderImage);
}

std::shared_ptr<phone::Image> SkinEngine::getLoginHeaderImage() const {
  return getImageWithPath(temp_->loginHeaderImage);
}

std::shared_ptr<phone::Image> SkinEngine::getToolBarImage() const {
  return getImageWithPath(temp_->toolBarBackgoundImage);
}

std::optional<phone::Color> SkinEngine::getBackgroundColor() const { return strToColor(temp_->backgoundColor); }

std::optional<phone::Color> SkinEngine::getFontColor() const { return strToColor(temp_->fontColor); }

std::shared_ptr<phone::Image> SkinEngine::imageWithKey(const std::string& key) const {
  auto value = stringWithKey(key);
  return value ? getImageWithPath(*value) : nullptr;
}

std::optional<phone::Color> SkinEngine::colorWithKey(const std::string& key) const {
  auto value = stringWithKey(key);
  return value ? strToColor(*value) : std::nullopt;
}

std::optional<std::string> SkinEngine::stringWithKey(const std::string& key) const {
  // A key that is present with empty text returns an empty string, not nothing; as an image or a
  // colour it then gives nothing.
  auto it = temp_->otherAttrs.find(key);
  if (it == temp_->otherAttrs.end()) return std::nullopt;
  return it->second;
}

std::optional<phone::Color> SkinEngine::strToColor(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty parts are kept, so "1||3" has three parts and fails on the middle one instead of
  // shifting the others.
  while (true) {
    size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (parts.size() < 3) return std::nullopt;
  std::vector<double> values;
  for (const auto& part : parts) {
    auto v = colourPart(part);
    if (!v) return std::nullopt;
    values.push_back(*v / 255.0);
  }
  // "0|0|255|51" has alpha 51 / 255 = 0.2. With five or more parts alpha is 1, though each extra
  // part must still be a valid number.
  double alpha = parts.size() == 4 ? values[3] : 1.0;
  return fromHSB(values[0], values[1], values[2], alpha);
}

}  // namespace kiv
