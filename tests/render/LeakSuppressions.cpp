// fontconfig loses part of its configuration while it parses it (on Debian 12, 256 bytes once a
// process, also for a bare FcInit), and the renderer's fonts load it. Only that leak is forgiven:
// complete stacks name the function, so the suppression cannot hide a leak of ours.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:FcInitLoadConfigAndFonts\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
