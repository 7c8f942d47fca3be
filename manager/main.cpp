/*
 * Hands the command line to RunManager and returns its exit code.
 */
#include "manager/ManagerMain.h"

int main(int argc, char** argv) { return RunManager(argc, argv); }
