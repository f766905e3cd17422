// Check values of passwords: PBKDF2-HMAC-SHA256 with a random salt per
// value, kept as one self-describing text
//   "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>"
// A check value never gives the password back.
#pragma once

#include <string>

namespace phone {

// A new check value of the password (a fresh salt each time).
std::string makePasswordCheck(const std::string& password);
// True when the password gives the stored check value; compared in constant
// time. An empty or malformed stored value accepts no password.
bool verifyPasswordCheck(const std::string& password, const std::string& stored);

}  // namespace phone
