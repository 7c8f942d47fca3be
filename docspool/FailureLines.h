#pragma once
#include <string>

namespace docspool {

// The lines docspool ends a failed run with: the fixed text of the failure first, then what failed
// and why in words, so that someone who ran it by hand learns more than the exit code.

// The library's error code (QuickPDFLastErrorCode) in words.
std::string ReasonFor(int libraryError);
// Why a file did not analyse or load: what the file system says of it (a file that is missing, a
// folder, a file in a folder that cannot be entered), otherwise the library's error in words.
std::string FileReason(const std::string& file, int libraryError);

std::string LibraryFailure(const std::string& reason);
std::string AnalyseFailure(const std::string& file, const std::string& reason);
std::string LoadFailure(int libraryError, const std::string& file, const std::string& reason);
std::string PrintFailure(const std::string& file, const std::string& printer, const std::string& reason);

}  // namespace docspool
