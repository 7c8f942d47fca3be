/*
 * Holds a view of a GlobalMemory block's bytes until Release or destruction.
 */
#include "service/html/GlobalStream.h"

#include "base/Exception.h"
#include "common/GlobalMemory.h"

GlobalStream::GlobalStream(const GlobalMemory* block) {
    if (!block) throw Exception(L"CreateStreamOnHGlobal failure", 9, L"istream");
    bytes_ = block->GetBytes();
}

GlobalStream::~GlobalStream() { Release(); }

// Releasing twice is harmless: the second reset finds nothing.
void GlobalStream::Release() { bytes_.reset(); }
