// libFuzzer entry point: a received message, parsed and used the way rules and actions use it.
#include "base/Exception.h"
#include "platform/mime/MimeMessage.h"
#include "service/mail/Message.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        Message message(reinterpret_cast<const char*>(data), size, 1);
        message.GetKey();
        [[maybe_unused]] const auto from = platform::mime::BareAddress(message.GetHeader(L"From"));
        platform::mime::BareAddressOfListItem(message.GetPartHeader("To"));
        for (std::int32_t i = 0; i < message.GetPartCount(); ++i) {
            message.SelectPart(i);
            message.GetContentType();
            message.GetContentDisposition();
            message.GetPartHeader("content-id");
            message.GetPartFileName();
            message.IsAttachment();
            message.IsUtf8();
            message.GetBodyText();
        }
        message.GetBodyHtml();
        message.SetHeader(L"QueueName", L"fuzz");
    } catch (const Exception&) {
        // Malformed input is reported by an Exception; anything else is a finding.
    }

    platform::mime::MimeMessage mime;
    if (mime.Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        [[maybe_unused]] const auto exported = mime.Export();
    }
    return 0;
}
