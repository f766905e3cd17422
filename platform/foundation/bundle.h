// The application package: its resources folder, its version and identifier,
// and its localised string tables.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace phone {

class Bundle {
 public:
  static Bundle& main();

  // $KIV_RESOURCES, else the installed resources beside the program
  // (installedResourcesFolder()), else the folder the build made, unless set
  // here.
  const std::filesystem::path& resourcesFolder() const { return folder_; }
  // <program's folder>/../share/kivclient (as installed under a prefix), when
  // it holds the package's files.
  static std::optional<std::filesystem::path> installedResourcesFolder();
  void setResourcesFolder(const std::filesystem::path& folder);

  // The path of resource "name.type" (in `subfolder` when given); nothing
  // when no such file exists. The name must not leave the folder.
  std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type,
                                                       const std::string& subfolder = "") const;

  // From "Info.txt" of the resources: CFBundleShortVersionString,
  // CFBundleVersion, CFBundleIdentifier.
  std::string shortVersion() const;
  std::string bundleVersion() const;
  std::string identifier() const;
  std::optional<std::string> infoValue(const std::string& key) const;

  // The localised text of `key` in string table `table` ("Localizable"):
  // the table of the current localisation, and `fallback` when it has none
  // (the key itself when the fallback is empty).
  std::string localizedString(const std::string& key, const std::string& fallback,
                              const std::string& table) const;

  // "zh-Hans" or "en": the locale's language when a table exists for it,
  // else "zh-Hans". setLocalization() overrides it (an empty text undoes).
  std::string localization() const;
  void setLocalization(const std::string& name);
  // The locale's identifier and country code ("zh_CN", "CN").
  static std::string localeIdentifier();
  static std::string localeCountryCode();

 private:
  Bundle();
  const std::map<std::string, std::string>& table(const std::string& localization, const std::string& name) const;
  std::filesystem::path folder_;
  std::string localization_;
  mutable std::map<std::string, std::map<std::string, std::string>> tables_;
  mutable std::optional<std::map<std::string, std::string>> info_;
};

// The platform's own texts (the system bar items, the picture picker, the
// search field's cancel button, ...) in the language the application runs
// in: table "Platform" of the current localisation, keyed by the English
// text, which is what shows where the table has no entry.
std::string platformString(const std::string& english);

// Parses the text of a ".strings" table: lines of "key" = "value"; with
// backslash escapes and comments.
std::map<std::string, std::string> parseStringsTable(const std::string& text);

}  // namespace phone
