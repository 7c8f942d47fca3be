/*
 * The atomic success and end flags start false from their initialisers.
 */
#include "manager/windows/ProgressThread.h"

ProgressThread::ProgressThread() = default;
