#include "platform/foundation/device.h"

#include <sys/utsname.h>

namespace phone {

std::string systemName() {
  utsname u{};
  if (uname(&u) == 0) return u.sysname;
  return "Linux";
}

std::string systemVersion() { return "8.0"; }

std::string kernelRelease() {
  utsname u{};
  if (uname(&u) == 0) return u.release;
  return "";
}

}  // namespace phone
