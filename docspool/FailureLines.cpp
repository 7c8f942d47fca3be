/*
 * Builds the failure lines docspool ends a run with and the reasons they carry. Library error
 * codes become words. For a file failure, the file system is asked first, and the library's code
 * decides only when the file looks like a plain file. Each Failure function joins a fixed text,
 * the names and the reason into one line that ends with a newline.
 */
#include "FailureLines.h"

#include "TavrelPdf.h"

#include <filesystem>
#include <system_error>

namespace docspool {

std::string ReasonFor(int libraryError) {
    switch (libraryError) {
    case TavrelPdfNoError:
        return "the PDF library gave no reason";
    case TavrelPdfErrorOpenFile:
        return "the file cannot be opened or read";
    case TavrelPdfErrorDamaged:
        return "not a PDF document that can be read";
    case TavrelPdfErrorPassword:
        return "the document is encrypted with a password";
    case TavrelPdfErrorTooManyPages:
        return "more pages than one job may print";
    case TavrelPdfErrorTimeLimit:
        return "reading or drawing the document took too long";
    case TavrelPdfErrorCrashed:
        return "the PDF reader ended abnormally on this document";
    case TavrelPdfErrorPageRange:
        return "the document has no pages to print";
    case TavrelPdfErrorUnknownPrinter:
        return "no such printer";
    case TavrelPdfErrorPrinter:
        return "the printer refused or failed the job";
    case TavrelPdfErrorRender:
        return "a page could not be drawn";
    case TavrelPdfErrorSystem:
        return "out of resources (processes, memory or files)";
    case TavrelPdfErrorServer:
        return "the print server does not answer";
    default:
        // An unknown code keeps its number, so the line still shows what the library returned.
        return "the PDF library failed (error " + std::to_string(libraryError) + ")";
    }
}

std::string FileReason(const std::string& file, int libraryError) {
    std::error_code error;
    // The error_code overload reports a failure to reach the file through error instead of
    // throwing, and that message becomes the reason.
    const auto status = std::filesystem::status(file, error);
    if (error) {
        return error.message();
    }
    if (std::filesystem::is_directory(status)) {
        // A folder gets the system's own text for the is-a-directory error.
        return std::make_error_code(std::errc::is_a_directory).message();
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "not a regular file";
    }
    return ReasonFor(libraryError);
}

std::string LibraryFailure(const std::string& reason) {
    return "Unable to load quick pdf library: " + reason + "\n";
}

std::string AnalyseFailure(const std::string& file, const std::string& reason) {
    return "Unable to analyse file: " + file + ": " + reason + "\n";
}

std::string LoadFailure(int libraryError, const std::string& file, const std::string& reason) {
    return "Unable to load PDF document (" + std::to_string(libraryError) + "): " + file + ": " + reason + "\n";
}

std::string PrintFailure(const std::string& file, const std::string& printer, const std::string& reason) {
    // An empty printer name shows as "" so the line still shows where the name belongs.
    return "Error printing PDF document: " + file + " on " + (printer.empty() ? "\"\"" : printer) + ": " + reason +
           "\n";
}

}  // namespace docspool
