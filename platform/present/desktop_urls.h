// What opening a URL does in the desktop window, where the phone's own
// handlers are not: a web address goes to the desktop's browser (xdg-open,
// http and https only, as an argument list without a shell); a telephone
// address shows the number that would be dialled; the phone's settings
// address says where to set the network up. Anything else opens nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace phone {

// Installs the handler on the shared application; `spawn` starts a program
// with arguments (tests record it; by default a detached child process).
void installDesktopURLHandler(std::function<bool(const std::vector<std::string>& argv)> spawn = {});

// What the handler does for one URL (the shown texts, or the program run);
// false when the URL opens nothing.
bool openURLOnDesktop(const std::string& url, const std::function<bool(const std::vector<std::string>&)>& spawn);

}  // namespace phone
