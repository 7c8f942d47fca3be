#pragma once
#include <string>

namespace docspool {

// Exit codes of the program.
enum ExitCode : int {
    Printed = 0,
    WrongArguments = 1,
    LibraryNotLoaded = 2,
    DocumentNotLoaded = 3,
    PrintingFailed = 4,
    NotAnalysable = 6,
};

// Prints one PDF file on the named printer; returns the exit code and writes its line to the
// standard output.
int PrintPdfFile(const std::wstring& printerName, const std::wstring& fileName);

// The usage text.
std::string UsageText();

}  // namespace docspool

// The program's body: arguments as wide text, the program's name first.
int wmain(int argc, const wchar_t* const* argv);
