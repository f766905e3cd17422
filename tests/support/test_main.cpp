#include <gtest/gtest.h>

// Leaks inside the system libraries under the window and the text layout
// (X11, SDL2, D-Bus, fontconfig's caches) are theirs, not ours: the leak
// checker of the sanitizer builds leaves them out, in every test program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libXi\nleak:libXext\nleak:libXrandr\n"
         "leak:libXcursor\nleak:libXss\nleak:libXxf86vm\nleak:libfontconfig\nleak:_XlcCreateLC\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
