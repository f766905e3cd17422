// The process-wide state: one set of values for the whole run, reached only
// through class-level operations.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/date.h"

namespace kiv {

class UserModel;
class SqlDataManager;

class Global {
 public:
  using Text = std::optional<std::string>;

  // The application's internal version; an unset 0 reads as 1 and stays 1.
  static int version();
  static void setSoftVersion(int version);

  static std::shared_ptr<UserModel> user();
  static void setUser(std::shared_ptr<UserModel> user);

  static std::shared_ptr<SqlDataManager> DB();
  static void setDB(std::shared_ptr<SqlDataManager> db);

  // Bytes sent and received since the last save of the traffic totals.
  static long long upTrafficdata();
  static long long downTrafficdata();
  static void addtoUpTraffic(long long bytes);
  static void addtoDownTraffic(long long bytes);
  static void resetTraffic();

  static Text serviceIP();
  static void setServiceIP(Text value);
  static Text wsdlUri();
  static void setWsdlUri(Text value);
  static Text downloadUri();
  static void setDownloadUri(Text value);
  static Text uploadUri();
  static void setUploadUri(Text value);
  // serviceIP followed directly by the path (an unset part is empty).
  static std::string getWsdlUrl();
  static std::string getDownloadUrl();
  static std::string getUploadUrl();

  static Text authorKey();
  static void setAuthorKey(Text value);
  static Text autoLogin();
  static void setAutoLogin(Text value);
  static Text isShowPush();
  static void setIsShowPush(Text value);
  static Text isPopErrorRep();
  static void setIsPopErrorRep(Text value);
  static std::string isOnlineModel();
  static void setIsOnlineModel(const std::string& value);
  static bool isWriteLog();
  static void setIsWriteLog(bool value);
  static int debugLevel();
  static void setDebugLevel(int level);
  // The list font size in points; 14 while none was set.
  static int fontSize();
  static void setFontSize(int size);
  static std::string localizedKey();
  static void setLocalizedKey(const std::string& value);
  static phone::Date forceLoadViewDate();
  static void setForceLoadViewDate(phone::Date date);
  static bool isOuterLogin();
  static void setOuterLogin(bool value);

  // The application's download link, kept in the user default
  // "ipaDownloadUrl": an "itms-services" link as it is, any other text with
  // the server address in front; nothing when no link is stored.
  static Text ipaDownloadUrl();
  // Writes the user default (or removes it for nothing).
  static void setIpaDownloadUrl(Text value);

  // The text of a key in the "Localizable" table, or the key itself.
  static std::string lang(const std::string& key);
  static std::string lang(const std::string& key, const std::string& table);

  // Back to the state at process start (tests).
  static void reset();
};

}  // namespace kiv
