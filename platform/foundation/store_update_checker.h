// The app-store update checker. There is no store here: a check is recorded
// and always finds that no newer version exists.
#pragma once

#include <string>
#include <vector>

namespace phone {

class StoreUpdateChecker {
 public:
  struct Texts {
    std::string releaseNotesTitle, updateAvailableTitle, versionLabelFormat;
    std::string okButton, ignoreButton, remindButton, updateButton;
  };
  struct Settings {
    std::vector<std::string> observedNotifications;
    std::string appStoreLanguage, appStoreCountry, applicationVersion, applicationBundleID;
    bool onlyPromptIfMainWindowIsAvailable = true;
    bool checkAtLaunch = true;
    bool showOnFirstLaunch = false;
    bool previewMode = false;
    bool useAllAvailableLanguages = false;
    bool groupNotesByVersion = false;
    double checkPeriodDays = 0;
    double remindPeriodDays = 1;
    Texts texts;
  };

  static StoreUpdateChecker& shared();

  Settings& settings() { return settings_; }
  bool configured() const { return configured_; }
  void markConfigured() { configured_ = true; }

  // Asks the store; answers whether a newer version was found and offered.
  bool checkForNewVersion();
  int checkCount() const { return checks_; }
  void resetForTesting() { *this = StoreUpdateChecker(); }

 private:
  Settings settings_;
  bool configured_ = false;
  int checks_ = 0;
};

}  // namespace phone
