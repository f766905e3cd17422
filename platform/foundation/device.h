// What the device says of itself.
#pragma once
#include <optional>
#include <string>
namespace phone {
// The operating system's name ("Linux").
std::string systemName();
// The stand-in's own platform version, "8.0": the screens take the paths of
// that platform version.
std::string systemVersion();
// The kernel's release text, for diagnostics.
std::string kernelRelease();
// The per-device identifier; this platform no longer offers it.
std::optional<std::string> uniqueIdentifier();
// The vendor identifier: a UUID text made once for the installation and
// kept in the data folder.
std::string identifierForVendor();
}  // namespace phone
