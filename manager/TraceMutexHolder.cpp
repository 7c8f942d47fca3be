#include "manager/TraceMutexHolder.h"

TraceMutexHolder::~TraceMutexHolder() { Release(); }

void TraceMutexHolder::Toggle() {
    if (held_) {
        Release();
    } else {
        Acquire();
    }
}

void TraceMutexHolder::Acquire() {
    // Another holder (a second manager) is as good: the mutex exists either way.
    (void)mutex_.Create();
    held_ = true;
}

void TraceMutexHolder::Release() {
    mutex_.Close();
    held_ = false;
}
