/*
 * Splits the "#"-separated texts of a tree row into lists and a type-to-image map, and joins them
 * again for the dictionary, where dropped parts do not return: "a##b" comes out as "a#b".
 */
#include "KivSDK/data/TreeModel.h"

namespace kiv {

namespace {
// Keeps empty parts: "a##b" gives "a", "" and "b", and the empty text gives one empty part, so
// callers do the filtering.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "#";
    out += parts[i];
  }
  return out;
}
}  // namespace

std::optional<std::vector<std::string>> TreeModel::splitList(const std::string& text) {
  // Only the empty text counts as absent; "#" gives a list that is present but empty.
  if (text.empty()) return std::nullopt;
  std::vector<std::string> out;
  for (auto& part : split(text, '#'))
    if (!part.empty()) out.push_back(std::move(part));
  return out;
}

std::optional<std::map<std::string, std::string>> TreeModel::splitImages(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& part : split(text, '#')) {
    auto pieces = split(part, '=');
    // "t=" still makes two pieces and stores an empty image, while "t=a=b" makes three and is
    // skipped. A repeated type keeps its last image.
    if (pieces.size() == 2) out[pieces[0]] = pieces[1];
  }
  return out;
}

std::optional<Dictionary> TreeModel::dictionary() const {
  Dictionary d{{"treeId", stringFormat(treeId)},        {"sql", stringFormat(sql)},
               {"idFile", stringFormat(idFile)},        {"nameFile", stringFormat(nameFile)},
               {"typeFile", stringFormat(typeFile)},    {"parentIdFile", stringFormat(parentIdFile)},
               {"isLeafFile", stringFormat(isLeafFile)}};
  if (paramterList && !paramterList->empty()) d.emplace_back("paramter", join(*paramterList));
  if (imageDic && !imageDic->empty()) {
    std::vector<std::string> pairs;
    // The map yields its pairs sorted by type, not in the order of the stored text.
    for (const auto& [type, image] : *imageDic) pairs.push_back(type + "=" + image);
    d.emplace_back("image", join(pairs));
  }
  if (fileList && !fileList->empty()) d.emplace_back("fileList", join(*fileList));
  return d;
}

}  // namespace kiv
