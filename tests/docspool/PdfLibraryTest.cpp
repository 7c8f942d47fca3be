// The PDF library's own contract, called the way docspool calls it: loaded by name and bound by
// function name.
#include "PdfFixtures.h"
#include "PrintTestSupport.h"
#include "tavrelpdf/TavrelPdf.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Loads the library by path with RTLD_NOW, so unresolved symbols fail at dlopen rather than at
// first call, and binds each entry point by exported name. A missing library or symbol only adds a
// failure: the object is still built with null pointers, and SetUp's check on Print is what stops
// a test when loading failed.
class PdfLibrary {
public:
    PdfLibrary() : handle_(dlopen(tvtest::BinaryPath("libtavrelpdf.so.1").c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        Bind("QuickPDFCreateLibrary", Create);
        Bind("QuickPDFReleaseLibrary", Release);
        Bind("QuickPDFAnalyseFile", Analyse);
        Bind("QuickPDFGetAnalysisInfo", Info);
        Bind("QuickPDFStringResultLength", Length);
        Bind("QuickPDFLoadFromFile", Load);
        Bind("QuickPDFLastErrorCode", LastError);
        Bind("QuickPDFPageCount", PageCount);
        Bind("QuickPDFPrintOptions", Options);
        Bind("QuickPDFPrintDocument", Print);
    }
    ~PdfLibrary() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    PdfLibrary(const PdfLibrary&) = delete;
    PdfLibrary& operator=(const PdfLibrary&) = delete;

    // The encryption item of a file's analysis, or "none" when it does not analyse.
    std::string Kind(int instance, const std::filesystem::path& file) {
        const int id = Analyse(instance, std::wstring(file.native().begin(), file.native().end()).c_str(), L"");
        if (id == 0) {
            return "none";
        }
        const wchar_t* text = Info(instance, id, 30);
        // The result is sized by Length, called right after Info so that it measures this result.
        // The narrowing back to char keeps only plain ASCII, which covers the digit codes the
        // tests expect.
        const std::wstring kind(text, Length(instance));
        return std::string(kind.begin(), kind.end());
    }

    decltype(&QuickPDFCreateLibrary) Create = nullptr;
    decltype(&QuickPDFReleaseLibrary) Release = nullptr;
    decltype(&QuickPDFAnalyseFile) Analyse = nullptr;
    decltype(&QuickPDFGetAnalysisInfo) Info = nullptr;
    decltype(&QuickPDFStringResultLength) Length = nullptr;
    decltype(&QuickPDFLoadFromFile) Load = nullptr;
    decltype(&QuickPDFLastErrorCode) LastError = nullptr;
    decltype(&QuickPDFPageCount) PageCount = nullptr;
    decltype(&QuickPDFPrintOptions) Options = nullptr;
    decltype(&QuickPDFPrintDocument) Print = nullptr;

private:
    template <typename Function>
    void Bind(const char* name, Function& function) {
        // dlsym returns void*, so the cast turns it into the typed function pointer; a null result
        // is reported and stays null.
        function = reinterpret_cast<Function>(dlsym(handle_, name));
        if (function == nullptr) {
            ADD_FAILURE() << name << " is not exported";
        }
    }
    void* handle_;
};

// The same byte-by-byte widening as in Kind, for passing paths to the wide-string entry points.
std::wstring Wide(const std::filesystem::path& file) {
    return std::wstring(file.native().begin(), file.native().end());
}

// Each test gets its own library instance and temporary directory; pdf is declared first, so
// dlclose runs only after TearDown has released the instance and dir is gone.
class PdfLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(pdf.Print, nullptr);
        instance = pdf.Create();
        ASSERT_GT(instance, 0);
    }
    // Release returns 1 for a live instance, so this also checks that the test left the fixture's
    // instance unreleased.
    void TearDown() override { EXPECT_EQ(pdf.Release(instance), 1); }

    PdfLibrary pdf;
    int instance = 0;
    tvtest::TempDir dir;
};

TEST_F(PdfLibraryTest, EncryptionKindsFromTheEncryptionDictionary) {
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string pages = "<< /Type /Pages /Kids [] /Count 0 >>";
    const auto withTrailerKey = [&](const std::string& key, const std::vector<std::string>& more) {
        std::vector<std::string> objects{catalog, pages};
        objects.insert(objects.end(), more.begin(), more.end());
        std::string bytes = printtest::MakePdf(objects);
        // Splices the extra trailer key after the 11 characters of "/Root 1 0 R". The trailer
        // comes after the xref table and startxref points before it, so the computed offsets stay
        // valid.
        bytes.replace(bytes.find("/Root 1 0 R"), 11, "/Root 1 0 R " + key);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* kind;
    } cases[] = {
        {"plain", printtest::MakePdf({catalog, pages}), "0"},
        {"direct RC4 128", withTrailerKey("/Encrypt << /Filter /Standard /V 2 /R 3 /Length 128 >>", {}), "8"},
        {"indirect RC4 40", withTrailerKey("/Encrypt 3 0 R", {"<< /Filter /Standard /V 1 /R 2 /O (x) /U (y) /P -4 >>"}), "7"},
        // Key-like text inside strings and nested dictionaries does not count.
        {"AES, decoys in strings",
         withTrailerKey("/Encrypt 3 0 R",
                        {"<< /Filter /Standard /O (/V 1 \\) /V 2) /CF << /StdCF << /V 1 >> >> /V 4 /R 4 >>"}),
         "12"},
        {"unknown method", withTrailerKey("/Encrypt << /Filter /Standard /V 99 >>", {}), "1"},
        {"missing dictionary", withTrailerKey("/Encrypt 9 0 R", {}), "1"},
        {"only EncryptMetadata", withTrailerKey("/EncryptMetadata false", {}), "0"},
        {"junk before the header", "some mail junk\n" + printtest::MakePdf({catalog, pages}), "0"},
        {"no header", "1 0 obj << >> endobj\n", "none"},
    };
    // Every case overwrites the same case.pdf before it is analysed.
    for (const auto& c : cases) {
        const auto file = dir.Path() / "case.pdf";
        printtest::WriteBytes(file, c.bytes);
        EXPECT_EQ(pdf.Kind(instance, file), c.kind) << c.what;
    }
    // Other items have no value.
    printtest::WriteBytes(dir.Path() / "plain.pdf", printtest::MakePdf({catalog, pages}));
    // Analyses a plain file again to show that item 31 yields an empty string whose length is 0.
    const int id = pdf.Analyse(instance, Wide(dir.Path() / "plain.pdf").c_str(), L"");
    ASSERT_GT(id, 0);
    EXPECT_EQ(std::wstring(pdf.Info(instance, id, 31)), L"");
    EXPECT_EQ(pdf.Length(instance), 0);
}

TEST_F(PdfLibraryTest, PrintingChecksItsArgumentsBeforeItPrints) {
    const auto file = dir.Path() / "two.pdf";
    printtest::WriteTextPdf(file, {"one", "two"});
    // Before any Load, printing fails with the no-document error.
    EXPECT_EQ(pdf.Print(instance, L"tavrel-pdf", 1, 1, 1), 0);
    EXPECT_EQ(pdf.LastError(instance), TavrelPdfErrorNoDocument);

    ASSERT_EQ(pdf.Load(instance, Wide(file).c_str(), L""), 1);
    EXPECT_EQ(pdf.PageCount(instance), 2);
    // Scale 5 is rejected; the valid shrink-only scale then yields a positive options id for the
    // cases below.
    EXPECT_EQ(pdf.Options(instance, 5, 1, L"title"), 0);
    EXPECT_EQ(pdf.LastError(instance), TavrelPdfErrorOptions);
    const int options = pdf.Options(instance, TavrelPdfScaleShrinkOnly, 1, L"title");
    ASSERT_GT(options, 0);

    // With two pages loaded, 1-3 goes past the end, 0-2 starts below page 1 and 2-1 is reversed.
    // options + 1 and 0 are ids that Options did not return. Each must return 0 and set the listed
    // error.
    const struct {
        int first, last, options, error;
    } cases[] = {
        {1, 3, options, TavrelPdfErrorPageRange},
        {0, 2, options, TavrelPdfErrorPageRange},
        {2, 1, options, TavrelPdfErrorPageRange},
        {1, 2, options + 1, TavrelPdfErrorOptions},
        {1, 2, 0, TavrelPdfErrorOptions},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdf.Print(instance, L"tavrel-pdf", c.first, c.last, c.options), 0) << c.first << "-" << c.last;
        EXPECT_EQ(pdf.LastError(instance), c.error) << c.first << "-" << c.last;
    }
}

// A failed Load on one instance must not change another's error or page count.
TEST_F(PdfLibraryTest, InstancesKeepTheirOwnState) {
    const auto file = dir.Path() / "one.pdf";
    printtest::WriteTextPdf(file, {"one"});
    const int other = pdf.Create();
    ASSERT_GT(other, 0);
    EXPECT_NE(other, instance);
    ASSERT_EQ(pdf.Load(instance, Wide(file).c_str(), L""), 1);
    EXPECT_EQ(pdf.Load(other, Wide(dir.Path() / "missing.pdf").c_str(), L""), 0);
    EXPECT_EQ(pdf.LastError(other), TavrelPdfErrorOpenFile);
    EXPECT_EQ(pdf.LastError(instance), TavrelPdfNoError);
    EXPECT_EQ(pdf.PageCount(instance), 1);
    EXPECT_EQ(pdf.PageCount(other), 0);
    EXPECT_EQ(pdf.Release(other), 1);
    // A second Release of the same id returns 0. Afterwards calls on it give 0 and the instance
    // error, and TearDown releases only the fixture's own instance.
    EXPECT_EQ(pdf.Release(other), 0);  // gone
    EXPECT_EQ(pdf.PageCount(other), 0);
    EXPECT_EQ(pdf.LastError(other), TavrelPdfErrorInstance);
}

}  // namespace
