/*
 * Checks how Exception builds its message and code. Text forms carry the fixed text code and,
 * given a location, get an "Error: ... (N file)" frame. The system-error form uses the system's
 * text for a code it knows and the bare unsigned number otherwise.
 */
#include "base/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(Exception, TextFormsCarryTheTextCode) {
    const Exception bare(L"Structured exception: Access violation");
    EXPECT_EQ(bare.GetMessage(), L"Structured exception: Access violation");
    EXPECT_EQ(bare.GetCode(), 0x20000000u);

    // The 95 and "rules" become the "(95 rules)" suffix, and the text is prefixed with "Error: ".
    const Exception located(L"Unrecognised test", 95, L"rules");
    EXPECT_EQ(located.GetMessage(), L"Error: Unrecognised test (95 rules)");
    EXPECT_EQ(located.GetCode(), 0x20000000u);
}

TEST(Exception, SystemErrorFormUsesTheSystemTextAndUnsignedCodes) {
    const Exception denied(EACCES, 40, L"file");
    EXPECT_EQ(denied.GetMessage(), L"Permission denied 13 (40 file)");
    EXPECT_EQ(denied.GetCode(), 13u);

    // A code the system has no text for is printed as its unsigned decimal after "Error: ".
    const Exception unknown(0x20000001u, 7, L"file");
    EXPECT_EQ(unknown.GetMessage(), L"Error: 536870913 (7 file)");

    const Exception high(2147942405u, 7, L"file");
    EXPECT_EQ(high.GetMessage(), L"Error: 2147942405 (7 file)");
}

TEST(Exception, FileNameKeepsThePartAfterTheLastBackslash) {
    // Only backslashes separate here; "../service/datetime" has none, so it comes back whole.
    EXPECT_EQ(FileNameFromPath(L"c:\\src\\service\\db"), L"db");
    EXPECT_EQ(FileNameFromPath(L"../service/datetime"), L"../service/datetime");
    // A null path gives an empty name, and an empty file name leaves the frame as "(3 )".
    EXPECT_EQ(FileNameFromPath(static_cast<const wchar_t*>(nullptr)), L"");
    EXPECT_EQ(Exception(L"x", 3, std::wstring_view()).GetMessage(), L"Error: x (3 )");

    // A null file argument is an empty file name, in both located forms.
    const wchar_t* noFile = nullptr;
    EXPECT_EQ(Exception(L"x", 3, noFile).GetMessage(), L"Error: x (3 )");
    EXPECT_EQ(Exception(L"x", 3, nullptr).GetMessage(), L"Error: x (3 )");
    EXPECT_EQ(Exception(0x20000001u, 4, noFile).GetMessage(), L"Error: 536870913 (4 )");
    EXPECT_EQ(Exception(L"x", 3, L"c:\\src\\rules").GetMessage(), L"Error: x (3 rules)");
}

TEST(Exception, HereNamesTheSourceWithoutFolderOrExtension) {
    const Exception e(L"x", TV_HERE);
    // TV_HERE supplies this source's name, so the frame ends with " ExceptionTest)".
    EXPECT_NE(e.GetMessage().find(L" ExceptionTest)"), std::wstring::npos) << std::string(e.GetMessage().begin(), e.GetMessage().end());
}

}  // namespace
