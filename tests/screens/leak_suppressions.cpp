// fontconfig under pango (the picker's and composer's screens are drawn)
// keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
