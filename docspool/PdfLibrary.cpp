/*
 * Loads the PDF library with dlopen and binds each needed function by name. An object is returned
 * only when every function was bound, and its destructor closes the handle. LoadBesideProgram
 * finds the running program's path through /proc/self/exe and loads the library file from the same
 * folder.
 */
#include "PdfLibrary.h"

#include <dlfcn.h>

#include <system_error>

namespace docspool {

namespace {

template <typename Function>
bool Bind(void* handle, const char* name, Function& function) {
    // The dlsym result is cast to the member's own pointer type; null means the symbol was not
    // found.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// dlerror's text of the last failure, which names the file and the reason.
std::string LoadError() {
    const char* text = dlerror();
    // dlerror gives null when no failure has been recorded since the last call, hence the fallback
    // text.
    return text != nullptr ? text : "unknown error";
}

}  // namespace

std::unique_ptr<PdfLibrary> PdfLibrary::Load(const std::filesystem::path& file, std::string& failure) {
    // RTLD_NOW resolves every symbol at load, so missing dependencies fail here rather than at a
    // first call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        failure = LoadError();
        return nullptr;
    }
    std::unique_ptr<PdfLibrary> library(new PdfLibrary(handle));
    PdfLibrary& l = *library;
    // The && chain stops at the first missing function, so dlerror's text names that function.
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
    // Returning here destroys the object, whose destructor closes the handle.
    if (!bound) {
        failure = LoadError();
        return nullptr;
    }
    return library;
}

std::unique_ptr<PdfLibrary> PdfLibrary::LoadBesideProgram(std::string& failure) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        failure = "/proc/self/exe: " + error.message();
        return nullptr;
    }
    return Load(program.parent_path() / FileName, failure);
}

PdfLibrary::~PdfLibrary() {
    dlclose(handle_);
}

}  // namespace docspool
