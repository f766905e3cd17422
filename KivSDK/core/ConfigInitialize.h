// The launch configuration: "sys_parameter" and the user defaults into
// Global, and the database opened and upgraded.
#pragma once

#include <string>

namespace kiv {

class ConfigInitialize {
 public:
  // Fills Global from the resource "sys_parameter" and the user defaults and
  // starts the store update check when it is asked for.
  void initGlobalData(int version);
  // Reads a "sys_parameter" document into Global and the user defaults.
  void readXMLWithPath(const std::string& path);
  // Creates the database manager, upgrades the schema when its stored
  // version is lower, and hands it to Global (also when it failed: none).
  void initDatabase(int version);
  // Records the application's own row of the version table.
  void updateVersion(int version);

  // The shared store update checker with this application's settings.
  static void configureStoreUpdateChecker();
};

}  // namespace kiv
