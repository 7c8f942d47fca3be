// A stand-in for libtavrelpdf.so.1 that writes every call docspool makes to the file named by
// TVPDF_RECORD, one line a call, and answers as the TVPDF_* variables say. Built in a second form
// without QuickPDFDecrypt (TVPDF_WITHOUT_DECRYPT), a library that lacks a function.
#include "TavrelPdf.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) {
        out += *text < 128 ? static_cast<char>(*text) : '?';
    }
    return out;
}

// Reads an integer setting from the environment. An unset or empty variable gives the fallback.
// Text that is set but not numeric goes through atoi and gives 0, not the fallback, so
// TVPDF_LOAD=x makes LoadFromFile return 0.
int Setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// Opens the file for each line and closes it when the temporary stream ends with the statement, so
// every line is in the file before the call returns. With TVPDF_RECORD unset, nothing is written.
void Record(const std::string& line) {
    if (const char* file = std::getenv("TVPDF_RECORD")) {
        std::ofstream(file, std::ios::app) << line << "\n";
    }
}

// Holds the text GetAnalysisInfo returns, so the returned pointer stays valid until the next call.
// StringResultLength reports its size, which is 0 before any GetAnalysisInfo call.
std::wstring kind;

}  // namespace

extern "C" {

int QuickPDFCreateLibrary() {
    Record("CreateLibrary");
    return Setting("TVPDF_INSTANCE", 7);
}

int QuickPDFReleaseLibrary(int instance) {
    Record("ReleaseLibrary|" + std::to_string(instance));
    return 1;
}

int QuickPDFAnalyseFile(int instance, const wchar_t* fileName, const wchar_t* password) {
    Record("AnalyseFile|" + std::to_string(instance) + "|" + Narrow(fileName) + "|" + Narrow(password));
    return Setting("TVPDF_ANALYSIS", 3);
}

// Answers any analysis id and item with TVPDF_KIND, widened byte by byte, or "0" when unset.
// Unlike Setting, a variable that is set but empty gives an empty answer of length 0.
const wchar_t* QuickPDFGetAnalysisInfo(int instance, int analysisId, int item) {
    Record("GetAnalysisInfo|" + std::to_string(instance) + "|" + std::to_string(analysisId) + "|" +
           std::to_string(item));
    const char* value = std::getenv("TVPDF_KIND");
    const std::string text = value != nullptr ? value : "0";
    kind.assign(text.begin(), text.end());
    return kind.c_str();
}

// Reports the length of the last answer of GetAnalysisInfo only, not of any other call.
int QuickPDFStringResultLength(int instance) {
    Record("StringResultLength|" + std::to_string(instance));
    return static_cast<int>(kind.size());
}

int QuickPDFLoadFromFile(int instance, const wchar_t* fileName, const wchar_t* password) {
    Record("LoadFromFile|" + std::to_string(instance) + "|" + Narrow(fileName) + "|" + Narrow(password));
    return Setting("TVPDF_LOAD", 1);
}

int QuickPDFLastErrorCode(int instance) {
    Record("LastErrorCode|" + std::to_string(instance));
    return Setting("TVPDF_ERROR", 0);
}

#ifndef TVPDF_WITHOUT_DECRYPT
// Compiled only when TVPDF_WITHOUT_DECRYPT is undefined. When present, it returns 0 whatever the
// settings say.
int QuickPDFDecrypt(int instance) {
    Record("Decrypt|" + std::to_string(instance));
    return 0;
}
#endif

int QuickPDFPageCount(int instance) {
    Record("PageCount|" + std::to_string(instance));
    return Setting("TVPDF_PAGES", 3);
}

int QuickPDFPrintOptions(int instance, int pageScaling, int autoRotateCenter, const wchar_t* title) {
    Record("PrintOptions|" + std::to_string(instance) + "|" + std::to_string(pageScaling) + "|" +
           std::to_string(autoRotateCenter) + "|" + Narrow(title));
    return Setting("TVPDF_OPTIONS", 5);
}

int QuickPDFPrintDocument(int instance, const wchar_t* printerName, int startPage, int endPage,
                          int options) {
    Record("PrintDocument|" + std::to_string(instance) + "|" + Narrow(printerName) + "|" +
           std::to_string(startPage) + "|" + std::to_string(endPage) + "|" + std::to_string(options));
    return Setting("TVPDF_PRINT", 1);
}

}  // extern "C"
