// The exported functions of libtavrelpdf: instances and their state. Documents are read only in
// isolated child processes (Isolated.h); this process keeps paths, counts and options.
#include "Analysis.h"
#include "CupsPrinter.h"
#include "Isolated.h"
#include "Limits.h"
#include "Render.h"
#include "TavrelPdf.h"
#include "base/Utf8.h"
#include "platform/fs/UniqueFd.h"

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace tavrelpdf {
namespace {

// The document last loaded successfully: what a child needs to open it again, and what the
// interface reports about it.
struct LoadedDocument {
    std::string path;
    std::string password;
    int pageCount = 0;
    bool encrypted = false;
    bool decrypted = false;
};

// One set of print options, selected by its position in the list counted from 1.
struct PrintOptions {
    PageLayout layout;
    std::string title;
};

// One library instance. Every field is read and written only while instancesLock is held.
struct Instance {
    int lastError = TavrelPdfNoError;
    // Backs the pointer that QuickPDFGetAnalysisInfo returns; the pointer stays valid until that
    // function runs again on this instance or the instance is released.
    std::wstring stringResult;
    std::vector<FileAnalysis> analyses;
    std::optional<LoadedDocument> document;
    std::vector<PrintOptions> printOptions;
};

// A text argument of the interface in UTF-8; a null pointer is an empty text.
std::string ToUtf8(const wchar_t* text) { return text != nullptr ? utf8::FromWide(text) : std::string(); }

// One lock guards the map and every instance, and it is held while a load or print runs. Calls on
// any instance wait until it is released.
std::mutex instancesLock;
std::map<int, std::unique_ptr<Instance>> instances;
// Ids start at 1 and are never reused, so 0 is free to mean failure.
int nextInstance = 1;

// The instance with that id, or null. Callers hold instancesLock.
Instance* Find(int id) {
    const auto it = instances.find(id);
    return it == instances.end() ? nullptr : it->second.get();
}

int ErrorFromReport(const IsolatedResult& result) {
    switch (result.end) {
    case IsolatedResult::End::TimedOut:
        return TavrelPdfErrorTimeLimit;
    case IsolatedResult::End::NotStarted:
        return TavrelPdfErrorSystem;
    case IsolatedResult::End::Crashed:
        return TavrelPdfErrorCrashed;
    case IsolatedResult::End::Finished:
        break;
    }
    // A finished child's report must read "error N" with N above zero. For example, "error 5"
    // gives 5, while "ok 3", a garbled line or "error 0" gives the crashed code.
    std::istringstream in(result.report);
    std::string word;
    int code = TavrelPdfErrorCrashed;
    if (in >> word && word == "error" && in >> code && code > 0) {
        return code;
    }
    return TavrelPdfErrorCrashed;
}

int Load(Instance& instance, const std::string& path, const std::string& password) {
    // The previous document is dropped first, so a failed load leaves the instance with no
    // document.
    instance.document.reset();
    const IsolatedResult result = RunIsolated(
        [&](int report) { return ReportPageCount(path, password, report); },
        {LoadTimeLimit, LoadTimeLimit});
    std::istringstream in(result.report);
    std::string word;
    int pages = -1;
    if (result.end != IsolatedResult::End::Finished || !(in >> word) || word != "ok" ||
        !(in >> pages) || pages < 0) {
        instance.lastError = ErrorFromReport(result);
        return 0;
    }
    if (pages > MaxPages) {
        instance.lastError = TavrelPdfErrorTooManyPages;
        return 0;
    }
    LoadedDocument document{path, password, pages, false, false};
    // When the quick look fails, the document counts as unencrypted.
    if (const auto analysis = AnalyseFile(path)) {
        document.encrypted = analysis->encryptionKind != "0";
    }
    instance.document = std::move(document);
    instance.lastError = TavrelPdfNoError;
    return 1;
}

int Print(Instance& instance, const std::string& printerName, int first, int last, int optionsId) {
    if (!instance.document) {
        return TavrelPdfErrorNoDocument;
    }
    // The checks run in this order, so with no document loaded the error is the missing document
    // whatever the other arguments are.
    if (optionsId < 1 || optionsId > static_cast<int>(instance.printOptions.size())) {
        return TavrelPdfErrorOptions;
    }
    // Pages are counted from 1 and both ends are included. For example, pages 2 to 2 of a 3-page
    // document is one page.
    if (first < 1 || last < first || last > instance.document->pageCount) {
        return TavrelPdfErrorPageRange;
    }
    const PrintOptions& options = instance.printOptions[optionsId - 1];
    bool unreachable = false;
    const auto printer = CupsPrinter::Find(printerName, &unreachable);
    if (!printer) {
        return unreachable ? TavrelPdfErrorServer : TavrelPdfErrorUnknownPrinter;
    }
    const PaperSize paper = printer->DefaultPaper();

    // The rendered job waits in memory until every page is done, so a document that fails half-way
    // never becomes a job.
    const platform::fs::UniqueFd output{memfd_create("tavrelpdf-job", MFD_CLOEXEC)};
    if (!output) {
        return TavrelPdfErrorSystem;
    }
    const LoadedDocument& document = *instance.document;
    const IsolatedResult result = RunIsolated(
        [&](int report) {
            return RenderPages(document.path, document.password, first, last, paper, options.layout,
                               options.title, output.Get(), report);
        },
        {PageTimeLimit, RenderTimeLimit});
    // The report must begin with "ok"; otherwise ErrorFromReport turns it into an error code.
    if (result.end != IsolatedResult::End::Finished || result.report.rfind("ok", 0) != 0) {
        return ErrorFromReport(result);
    }
    return printer->PrintPdf(options.title, output.Get());
}

}  // namespace
}  // namespace tavrelpdf

using namespace tavrelpdf;

extern "C" {

int QuickPDFCreateLibrary() {
    const std::lock_guard lock(instancesLock);
    const int id = nextInstance++;
    instances.emplace(id, std::make_unique<Instance>());
    return id;
}

int QuickPDFReleaseLibrary(int instance) {
    const std::lock_guard lock(instancesLock);
    // Returns 1 only when the id was in use; a released id stays unknown.
    return instances.erase(instance) == 1 ? 1 : 0;
}

int QuickPDFAnalyseFile(int instance, const wchar_t* fileName, const wchar_t* password) {
    (void)password;  // the quick look reads no encrypted content
    const std::lock_guard lock(instancesLock);
    Instance* self = Find(instance);
    if (self == nullptr) {
        return 0;
    }
    int failure = TavrelPdfNoError;
    auto analysis = AnalyseFile(ToUtf8(fileName), &failure);
    if (!analysis) {
        self->lastError = failure;
        return 0;
    }
    self->analyses.push_back(std::move(*analysis));
    self->lastError = TavrelPdfNoError;
    // The analysis id is its position in the instance's list, counted from 1; analyses are never
    // removed.
    return static_cast<int>(self->analyses.size());
}

const wchar_t* QuickPDFGetAnalysisInfo(int instance, int analysisId, int item) {
    const std::lock_guard lock(instancesLock);
    Instance* self = Find(instance);
    if (self == nullptr) {
        return L"";
    }
    self->stringResult.clear();
    // An unknown analysis id or any item other than the encryption item gives the empty text, not
    // an error.
    if (analysisId >= 1 && analysisId <= static_cast<int>(self->analyses.size()) &&
        item == TavrelPdfItemEncryption) {
        self->stringResult = utf8::ToWide(self->analyses[analysisId - 1].encryptionKind);
    }
    return self->stringResult.c_str();
}

int QuickPDFStringResultLength(int instance) {
    const std::lock_guard lock(instancesLock);
    const Instance* self = Find(instance);
    // The length is counted in wide characters.
    return self == nullptr ? 0 : static_cast<int>(self->stringResult.size());
}

int QuickPDFLoadFromFile(int instance, const wchar_t* fileName, const wchar_t* password) {
    const std::lock_guard lock(instancesLock);
    Instance* self = Find(instance);
    if (self == nullptr) {
        return 0;
    }
    // The reader opens the document by URI, which only an absolute path makes; a name relative to
    // the caller's folder is taken from there.
    std::error_code error;
    // absolute() resolves a relative name against the current working directory. An empty name
    // sets an error and fails with the open-file code.
    const auto path = std::filesystem::absolute(ToUtf8(fileName), error);
    if (error) {
        self->lastError = TavrelPdfErrorOpenFile;
        return 0;
    }
    return Load(*self, path.string(), ToUtf8(password));
}

int QuickPDFLastErrorCode(int instance) {
    const std::lock_guard lock(instancesLock);
    const Instance* self = Find(instance);
    return self == nullptr ? TavrelPdfErrorInstance : self->lastError;
}

int QuickPDFDecrypt(int instance) {
    const std::lock_guard lock(instancesLock);
    Instance* self = Find(instance);
    if (self == nullptr) {
        return 0;
    }
    if (!self->document) {
        self->lastError = TavrelPdfErrorNoDocument;
        return 0;
    }
    // The reader decrypts while it reads; what remains is to print without the document's
    // permission restrictions, which printing never applies.
    self->document->decrypted = self->document->encrypted;
    return self->document->decrypted ? 1 : 0;
}

int QuickPDFPageCount(int instance) {
    const std::lock_guard lock(instancesLock);
    const Instance* self = Find(instance);
    return self == nullptr || !self->document ? 0 : self->document->pageCount;
}

int QuickPDFPrintOptions(int instance, int pageScaling, int autoRotateCenter, const wchar_t* title) {
    const std::lock_guard lock(instancesLock);
    Instance* self = Find(instance);
    if (self == nullptr) {
        return 0;
    }
    if (pageScaling != TavrelPdfScaleNone && pageScaling != TavrelPdfScaleFit &&
        pageScaling != TavrelPdfScaleShrinkOnly) {
        self->lastError = TavrelPdfErrorOptions;
        return 0;
    }
    // Returns the options id, counted from 1. On success lastError is left unchanged.
    self->printOptions.push_back({{pageScaling, autoRotateCenter != 0}, ToUtf8(title)});
    return static_cast<int>(self->printOptions.size());
}

int QuickPDFPrintDocument(int instance, const wchar_t* printerName, int startPage, int endPage,
                          int options) {
    const std::lock_guard lock(instancesLock);
    Instance* self = Find(instance);
    if (self == nullptr) {
        return 0;
    }
    // Print returns the error code, which becomes lastError and also decides the result of 1 or 0.
    self->lastError = Print(*self, ToUtf8(printerName), startPage, endPage, options);
    return self->lastError == TavrelPdfNoError ? 1 : 0;
}

}  // extern "C"
