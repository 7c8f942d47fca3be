/*
 * Sends bytes to a named printer as one raw job through four steps: open the printer, start the
 * job, write, finish. CheckJobStep throws each step's failure together with the number given for
 * that step. Data comes either from memory in one write or from a file read block by block. In
 * both cases the job is started only once there is something to write.
 */
#include "service/print/RawPrint.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "base/Strings.h"
#include "platform/fs/FileAccess.h"
#include "platform/print/FileJobTitle.h"
#include "platform/print/RawJob.h"

namespace {

constexpr wchar_t kRawPrintSource[] = L"rawprint";
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::size_t kBlockSize = 4096;

// Throws the failure of a step with its line.
void CheckJobStep(const platform::Result<void>& step, std::uint32_t line, std::wstring_view file = kRawPrintSource) {
    if (!step) throw Exception(step.GetError(), line, file);
}

}  // namespace

void RawPrintData(const std::wstring& printerName, const std::string& data) {
    platform::print::RawJob job;
    // The printer is opened before the emptiness test, so an unknown printer fails even when there
    // is nothing to send.
    CheckJobStep(job.Open(ToNarrow(printerName, CP_UTF8)), 77);
    // The printing system refuses an empty document.
    if (data.empty()) return;
    CheckJobStep(job.Start(L"Tavrel Raw Data"), 83);
    CheckJobStep(job.Write(data.data(), data.size()), 97);
    CheckJobStep(job.Finish(), TV_HERE);
}

void RawPrintFile(const std::wstring& fileName, const std::wstring& printerName) {
    const auto file = platform::fs::OpenRegularFile(PathFromWide(fileName));
    if (!file) throw Exception(kFileNotFound, 23, kRawPrintSource);
    platform::print::RawJob job;
    CheckJobStep(job.Open(ToNarrow(printerName, CP_UTF8)), 29);
    char block[kBlockSize];
    bool started = false;
    for (;;) {
        const auto got = platform::fs::ReadSome(file->Get(), block, sizeof block);
        if (!got) throw Exception(got.GetError().code, TV_HERE);
        if (*got == 0) break;
        // The job is made with the first bytes: the printing system refuses an empty document.
        if (!started) {
            CheckJobStep(job.Start(ToWide(platform::print::FileJobTitle(ToNarrow(fileName, CP_UTF8)), CP_UTF8)), 35);
            started = true;
        }
        CheckJobStep(job.Write(block, *got), 60);
    }
    // An empty file opened the printer but started no job, so there is nothing to finish.
    if (started) CheckJobStep(job.Finish(), TV_HERE);
}
