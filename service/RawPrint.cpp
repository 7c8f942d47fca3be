/*
 * Sends bytes unchanged to a printer as a raw job, either from a string or read from a file in
 * 4096-byte blocks. Each step of the job (open, start, write, finish) returns a code, and any
 * nonzero code is thrown as an Exception. A job is started only once there are bytes to send.
 */
#include "service/RawPrint.h"

#include "common/Exception.h"
#include "common/Files.h"
#include "common/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/print/RawJob.h"

#include <cerrno>

namespace {

constexpr wchar_t kSource[] = L"rawprint";
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::size_t kBlockSize = 4096;

}  // namespace

void RawPrintData(const std::wstring& printerName, const std::string& data) {
    platform::print::RawJob job;
    // The printer is opened before the empty test, so an unknown printer is reported even when
    // there is nothing to print.
    if (const std::uint32_t error = job.Open(ToNarrow(printerName, CP_UTF8))) throw Exception(error, 77, kSource);
    // The printing system refuses an empty document.
    if (data.empty()) return;
    if (const std::uint32_t error = job.Start(L"Tavrel Raw Data")) throw Exception(error, 83, kSource);
    if (const std::uint32_t error = job.Write(data.data(), data.size())) throw Exception(error, 97, kSource);
    if (const std::uint32_t error = job.Finish()) throw Exception(error, TV_HERE);
}

void RawPrintFile(const std::wstring& fileName, const std::wstring& printerName) {
    // The file is opened before the printer, so a missing file is reported with kFileNotFound and
    // the printer is never touched.
    const auto file = platform::fs::OpenRegularFile(PathFromWide(fileName));
    if (!file) throw Exception(kFileNotFound, 23, kSource);
    platform::print::RawJob job;
    if (const std::uint32_t error = job.Open(ToNarrow(printerName, CP_UTF8))) throw Exception(error, 29, kSource);
    char block[kBlockSize];
    bool started = false;
    for (;;) {
        // Short reads are written as they come; only a read of 0 bytes ends the loop.
        const auto got = platform::fs::ReadSome(file->Get(), block, sizeof block);
        if (!got) throw Exception(got.GetError().code, TV_HERE);
        if (*got == 0) break;
        // The job is made with the first bytes: the printing system refuses an empty document.
        if (!started) {
            if (const std::uint32_t error = job.Start(fileName)) throw Exception(error, 35, kSource);
            started = true;
        }
        // A failed write leaves the loop by throwing, so Finish is not called for that job.
        if (const std::uint32_t error = job.Write(block, *got)) {
            throw Exception(error, 60, kSource);
        }
    }
    // An empty file never starts a job, so nothing is printed and no error is raised.
    if (started) {
        if (const std::uint32_t error = job.Finish()) throw Exception(error, TV_HERE);
    }
}
