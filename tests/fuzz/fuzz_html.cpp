// libFuzzer entry point: an HTML text (UTF-8, or Latin-1 when it is not valid UTF-8, as the "print"
// command reads files) parsed, laid out and drawn on the fake printer, whose metrics are fixed, so
// only our own code runs.
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/print/Font.h"
#include "service/html/PrintWithDocument.h"
#include "service/html/HTMLParser.h"
#include "support/FakeDevice.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring html = ToWide(bytes, IsValidUtf8(bytes) ? CP_UTF8 : CP_LATIN1);
    Font::ResetSwitches();
    try {
        HTMLParser parser;
        auto device = tvtest::FakeDevice::Make();
        PrintWithDocument(*parser.Parse(html), L"fake", nullptr, 999, device->Opener());
    } catch (const Exception&) {
        // Failures the layout reports (a percentage that is no number) are the caller's to log.
    }
    return 0;
}
