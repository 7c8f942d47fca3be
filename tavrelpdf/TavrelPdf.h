#pragma once
// The interface of libtavrelpdf.so.1, the PDF library that docspool loads at run time by name and
// binds function by function. Instances, analyses and print options are numbered from 1; 0 means
// none or failure. Texts pass as wide strings. A text result stays valid until the next call on
// the same instance.
#include <cwchar>

#define TAVRELPDF_API __attribute__((visibility("default")))

extern "C" {

// Codes of QuickPDFLastErrorCode.
enum TavrelPdfError : int {
    TavrelPdfNoError = 0,
    TavrelPdfErrorOpenFile = 1,        // the file cannot be opened or read
    TavrelPdfErrorDamaged = 2,         // not a PDF document poppler can read
    TavrelPdfErrorPassword = 3,        // encrypted, and the password does not open it
    TavrelPdfErrorTooManyPages = 4,    // more pages than one job may print
    TavrelPdfErrorTimeLimit = 5,       // reading or rendering took too long
    TavrelPdfErrorCrashed = 6,         // the reader process ended abnormally
    TavrelPdfErrorNoDocument = 7,      // no document loaded
    TavrelPdfErrorPageRange = 8,       // the pages asked for are not in the document
    TavrelPdfErrorOptions = 9,         // unknown print options
    TavrelPdfErrorUnknownPrinter = 10, // no such printer
    TavrelPdfErrorPrinter = 11,        // the printing system refused or failed the job
    TavrelPdfErrorRender = 12,         // a page could not be rendered
    TavrelPdfErrorInstance = 13,       // unknown instance
    TavrelPdfErrorSystem = 14,         // out of resources (processes, memory, files)
    TavrelPdfErrorServer = 15,         // the print server does not answer
};

// Analysis item that gives the encryption kind: "0" not encrypted, "7" RC4 40-bit, "8" RC4
// 128-bit, "12" AES, "1" encrypted by a method not recognised.
inline constexpr int TavrelPdfItemEncryption = 30;

// Page scaling of QuickPDFPrintOptions.
inline constexpr int TavrelPdfScaleNone = 0;       // actual size
inline constexpr int TavrelPdfScaleFit = 1;        // every page fitted to the paper
inline constexpr int TavrelPdfScaleShrinkOnly = 2; // only pages larger than the paper shrink

TAVRELPDF_API int QuickPDFCreateLibrary();
TAVRELPDF_API int QuickPDFReleaseLibrary(int instance);
TAVRELPDF_API int QuickPDFAnalyseFile(int instance, const wchar_t* fileName, const wchar_t* password);
TAVRELPDF_API const wchar_t* QuickPDFGetAnalysisInfo(int instance, int analysisId, int item);
TAVRELPDF_API int QuickPDFStringResultLength(int instance);
TAVRELPDF_API int QuickPDFLoadFromFile(int instance, const wchar_t* fileName, const wchar_t* password);
TAVRELPDF_API int QuickPDFLastErrorCode(int instance);
TAVRELPDF_API int QuickPDFDecrypt(int instance);
TAVRELPDF_API int QuickPDFPageCount(int instance);
TAVRELPDF_API int QuickPDFPrintOptions(int instance, int pageScaling, int autoRotateCenter,
                                       const wchar_t* title);
TAVRELPDF_API int QuickPDFPrintDocument(int instance, const wchar_t* printerName, int startPage,
                                        int endPage, int options);

}  // extern "C"
