/*
 * Create drops any held handle and opens the named mutex anew, reporting whether this call made
 * it.
 */
#include "common/Mutex.h"

#include "platform/ipc/NamedMutex.h"

#include <utility>

Mutex::Mutex(std::wstring name) : name_(std::move(name)) {}

Mutex::~Mutex() { Close(); }

bool Mutex::Create() {
    Close();
    handle_ = std::make_unique<platform::ipc::NamedMutex>(name_);
    return handle_->CreatedNew();
}

void Mutex::Close() { handle_.reset(); }
