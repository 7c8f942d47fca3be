#include "PdfLibrary.h"

#include <dlfcn.h>

#include <system_error>

namespace docspool {

namespace {

template <typename Function>
bool Bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

std::unique_ptr<PdfLibrary> PdfLibrary::Load(const std::filesystem::path& file) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    std::unique_ptr<PdfLibrary> library(new PdfLibrary(handle));
    PdfLibrary& l = *library;
    const bool bound = Bind(handle, "QuickPDFCreateLibrary", l.CreateLibrary) &&
                       Bind(handle, "QuickPDFReleaseLibrary", l.ReleaseLibrary) &&
                       Bind(handle, "QuickPDFAnalyseFile", l.AnalyseFile) &&
                       Bind(handle, "QuickPDFGetAnalysisInfo", l.GetAnalysisInfo) &&
                       Bind(handle, "QuickPDFStringResultLength", l.StringResultLength) &&
                       Bind(handle, "QuickPDFLoadFromFile", l.LoadFromFile) &&
                       Bind(handle, "QuickPDFLastErrorCode", l.LastErrorCode) &&
                       Bind(handle, "QuickPDFDecrypt", l.Decrypt) &&
                       Bind(handle, "QuickPDFPageCount", l.PageCount) &&
                       Bind(handle, "QuickPDFPrintOptions", l.PrintOptions) &&
                       Bind(handle, "QuickPDFPrintDocument", l.PrintDocument);
    if (!bound) {
        return nullptr;
    }
    Bind(handle, "TavrelPdfCancelSubmission", l.CancelSubmission);
    return library;
}

std::unique_ptr<PdfLibrary> PdfLibrary::LoadBesideProgram() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return nullptr;
    }
    return Load(program.parent_path() / FileName);
}

PdfLibrary::~PdfLibrary() {
    dlclose(handle_);
}

}  // namespace docspool
