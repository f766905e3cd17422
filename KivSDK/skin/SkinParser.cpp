/*
 * Reads the XML of a skin into a new template and a finder path. parseFile loads the bytes and
 * hands them to parse, which requires the root "skin" and treats the sections below it as
 * optional. Callers should take temp() and finderPath() only after a true result.
 */
#include "KivSDK/skin/SkinParser.h"

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "platform/foundation/files.h"

namespace kiv {

bool SkinParser::parseFile(const std::filesystem::path& path) {
  auto bytes = phone::readFile(path);
  if (!bytes) return false;
  return parse(*bytes);
}

bool SkinParser::parse(const std::string& bytes) {
  // A new object instead of clearing the old one: a template already handed out by temp() keeps
  // its values.
  temp_ = std::make_shared<SkinTemplate>();
  finderPath_.reset();
  xml::Document doc = xml::Document::parse(bytes);
  xmlNodePtr root = doc.root();
  if (!root || xml::localName(root) != "skin") return false;

  // When the element is repeated, the last one counts.
  if (xmlNodePtr finder = doc.lastNode("/skin/finderPath")) finderPath_ = xml::textOf(finder);

  if (xmlNodePtr pub = doc.lastNode("/skin/public")) {
    auto text = [&](const char* name) { return xml::childText(pub, name).value_or(std::string()); };
    // The element names must match the skin files letter for letter, odd spellings included; a
    // name that does not match leaves its field empty.
    temp_->backgroundImage = text("backgoundImage");
    temp_->fontColor = text("fontColor");
    temp_->backgoundColor = text("backgoundColor");
    temp_->loginHeaderImage = text("loginHeaderImage");
    temp_->loadingHeaderImage = text("loadingHeaderImage");
    temp_->topBackgoundImage = text("topBackgoundImage");
    temp_->bottomBackgoundImage = text("bottomBackgoundImage");
    temp_->toolBarBackgoundImage = text("toolBarBackgoundImage");
  }

  if (xmlNodePtr customer = doc.lastNode("/skin/customer")) {
    // Blank text and comments between the elements are not values, and
    // neither are elements that happen to be named "text" or "comment".
    for (xmlNodePtr child = customer->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE || !child->name) continue;
      std::string name = reinterpret_cast<const char*>(child->name);
      if (name == "text" || name == "comment") continue;
      temp_->otherAttrs[name] = xml::textOf(child);  // a later element of the same name wins
    }
  }
  return true;
}

}  // namespace kiv
