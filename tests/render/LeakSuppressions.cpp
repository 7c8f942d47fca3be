// fontconfig keeps allocations the leak check reports: part of its configuration, lost while it is
// parsed (on Debian 12, 256 bytes once a process), and now and then the patterns that Pango's font
// map matches on a thread of its own. Only allocations made inside fontconfig are forgiven, by the
// library's name (as in the manager's tests): the fast unwinder stops in fontconfig, whose code keeps
// no frame pointers, so a function's name would need the slow one, which made every allocation of
// the program several times slower. Our code holds fontconfig's objects in owners of its own, and
// a leak of anything allocated outside fontconfig is still reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
