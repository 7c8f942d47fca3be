/*
 * Backs the named mutex with an object file that needs no set-up.
 */
#include "platform/ipc/NamedMutex.h"

namespace platform::ipc {

NamedMutex::NamedMutex(std::wstring_view name) : file_("mutex", name, [](int, bool) {}) {}

}  // namespace platform::ipc
