#pragma once
#include "TavrelPdf.h"

#include <filesystem>
#include <memory>
#include <string>

namespace docspool {

// The PDF library, loaded by name and bound function by function. It counts as loaded only when
// the file loaded and every function was found; it is unloaded with the object.
class PdfLibrary {
public:
    // The library's file name; it is looked for beside the program.
    static constexpr const char* FileName = "libtavrelpdf.so.1";

    // Null when the library is not there or lacks a function; `failure` then says why.
    static std::unique_ptr<PdfLibrary> Load(const std::filesystem::path& file, std::string& failure);
    // The library beside the running program.
    static std::unique_ptr<PdfLibrary> LoadBesideProgram(std::string& failure);

    ~PdfLibrary();
    PdfLibrary(const PdfLibrary&) = delete;
    PdfLibrary& operator=(const PdfLibrary&) = delete;

    decltype(&QuickPDFCreateLibrary) CreateLibrary = nullptr;
    decltype(&QuickPDFReleaseLibrary) ReleaseLibrary = nullptr;
    decltype(&QuickPDFAnalyseFile) AnalyseFile = nullptr;
    decltype(&QuickPDFGetAnalysisInfo) GetAnalysisInfo = nullptr;
    decltype(&QuickPDFStringResultLength) StringResultLength = nullptr;
    decltype(&QuickPDFLoadFromFile) LoadFromFile = nullptr;
    decltype(&QuickPDFLastErrorCode) LastErrorCode = nullptr;
    decltype(&QuickPDFDecrypt) Decrypt = nullptr;
    decltype(&QuickPDFPageCount) PageCount = nullptr;
    decltype(&QuickPDFPrintOptions) PrintOptions = nullptr;
    decltype(&QuickPDFPrintDocument) PrintDocument = nullptr;

private:
    explicit PdfLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// One library instance, released with the object when it was created (id greater than 0).
class PdfInstance {
public:
    explicit PdfInstance(const PdfLibrary& library)
        : library_(library), id_(library.CreateLibrary()) {}
    ~PdfInstance() {
        if (id_ > 0) {
            library_.ReleaseLibrary(id_);
        }
    }
    PdfInstance(const PdfInstance&) = delete;
    PdfInstance& operator=(const PdfInstance&) = delete;
    int Id() const { return id_; }

private:
    const PdfLibrary& library_;
    int id_;
};

}  // namespace docspool
