/*
 * Runs one print job through the PDF library in four stages, each announced to the watchdog before
 * it starts: load the library, analyse the file, load the document (decrypting when its encryption
 * kind calls for it) and print every page. Each failure writes one line with the file, the printer
 * and a reason, and returns its own exit code. wmain checks the argument count before anything
 * else.
 */
#include "PrintPdfFile.h"

#include "FailureLines.h"
#include "Output.h"
#include "PdfLibrary.h"
#include "base/Utf8.h"
#include "platform/print/FileJobTitle.h"
#include "Watchdog.h"

namespace docspool {

namespace {

// Analysis item that gives the encryption kind, and the kinds that need decrypting.
constexpr int EncryptionItem = 30;

bool NeedsDecrypting(const std::wstring& kind) {
    return kind == L"7" || kind == L"8" || kind == L"12";
}

}  // namespace

std::string UsageText() {
    return "Docspool\n"
           "Copyright Kestrane\n"
           "\n"
           "Syntax:\n"
           "\n"
           "docspool printername filename\n"
           "\n";
}

int PrintPdfFile(const std::wstring& printerName, const std::wstring& fileName) {
    // Only for the lines of a failure: the library gets the names as they came.
    const std::string file = utf8::FromWide(fileName);
    const std::string printer = utf8::FromWide(printerName);
    // Called before the first stage so that a watchdog timeout at any stage names the file and the
    // printer.
    DescribeRun(file, printer);

    EnterStage(Stage::LoadLibrary);
    std::string loadFailure;
    const auto library = PdfLibrary::LoadBesideProgram(loadFailure);
    if (!library) {
        Say(LibraryFailure(loadFailure));
        return LibraryNotLoaded;
    }
    // Released before the library is unloaded (declared after it).
    const PdfInstance instance(*library);
    const int id = instance.Id();

    EnterStage(Stage::Analyse);
    // 0 means the analysis failed; any other value is the analysis handle used for the info query
    // below.
    const int analysis = library->AnalyseFile(id, fileName.c_str(), L"");
    if (analysis == 0) {
        Say(AnalyseFailure(file, FileReason(file, library->LastErrorCode(id))));
        return NotAnalysable;
    }
    const wchar_t* info = library->GetAnalysisInfo(id, analysis, EncryptionItem);
    // The kind is taken by the length the library reports for its last string result; a null or
    // empty result gives an empty kind, which needs no decrypting.
    const int length = library->StringResultLength(id);
    const std::wstring kind = info != nullptr && length > 0 ? std::wstring(info, length) : L"";
    Say("Analysis info: " + utf8::FromWide(kind) + "\n");

    EnterStage(Stage::LoadDocument);
    if (library->LoadFromFile(id, fileName.c_str(), L"") != 1) {
        const int error = library->LastErrorCode(id);
        Say(LoadFailure(error, file, FileReason(file, error)));
        return DocumentNotLoaded;
    }
    if (NeedsDecrypting(kind)) {
        library->Decrypt(id);
    }

    EnterStage(Stage::Print);
    const int pages = library->PageCount(id);
    // Titled after the file: the service's copy carries the attachment's name.
    const std::wstring title = utf8::ToWide(platform::print::FileJobTitle(file));
    const int options = library->PrintOptions(id, 2, 1, title.c_str());
    // Pages 1 through PageCount, so the whole document, with the options made just before.
    const int printed = library->PrintDocument(id, printerName.c_str(), 1, pages, options);
    if (printed != 1) {
        Say(PrintFailure(file, printer, ReasonFor(library->LastErrorCode(id))));
        return PrintingFailed;
    }
    return Printed;
}

}  // namespace docspool

int wmain(int argc, const wchar_t* const* argv) {
    // argc counts the program's name, so 3 means a printer and a file.
    if (argc != 3) {
        docspool::Say(docspool::UsageText());
        return docspool::WrongArguments;
    }
    return docspool::PrintPdfFile(argv[1], argv[2]);
}
