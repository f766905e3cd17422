#pragma once
#include <string>
namespace phone {
// A new random UUID as 36 characters, upper-case hex in groups 8-4-4-4-12.
std::string newUUID();
}  // namespace phone
