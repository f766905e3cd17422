// The signed-in user, and one version entry of the sign-in reply.
#pragma once

#include <string>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

class UserModel : public BaseModel {
 public:
  std::string userId;
  std::string userName;
  std::string loginName;
  // A stored row holds the password's check value here, never the password;
  // only a user handed over by another application carries a typed one.
  std::string password;
  std::string postId;
  std::string unitId;
  std::string unitName;
  std::string nativeNetId;
  std::string lastLoginTime;
  std::string lastLoginOutTime;
  std::string mobilePhone;
  std::string userRDN;
  // From the sign-in reply only; not stored.
  std::string version;
  std::string versionDesc;
  std::string compatibleVersion;

  // The twelve stored columns, in the table's order.
  std::optional<Dictionary> dictionary() const override {
    return Dictionary{{"userId", userId},           {"userName", userName},
                      {"loginName", loginName},     {"password", password},
                      {"postId", postId},           {"unitId", unitId},
                      {"unitName", unitName},       {"nativeNetId", nativeNetId},
                      {"lastLoginTime", lastLoginTime}, {"lastLoginOutTime", lastLoginOutTime},
                      {"mobilePhone", mobilePhone}, {"userRDN", userRDN}};
  }
  std::optional<std::string> mid() const override { return userId; }
};

// One version entry of the sign-in reply (not stored).
struct SoftwareVersion {
  std::string softwareCode;
  std::string version;
  std::string compatibleVersion;
  std::string versionDesc;
};

}  // namespace kiv
