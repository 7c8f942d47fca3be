// tavrel-demo-config USER PASSWORD PRINTER: writes the demonstration's tvconfig.xml through the
// configuration code itself: one IMAP account on localhost (TLS) whose every message is printed,
// body and attachments, on PRINTER.
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "base/Exception.h"
#include "base/Strings.h"
#include "service/accounts/Config.h"
#include "service/accounts/IMAPQueue.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: tavrel-demo-config USER PASSWORD PRINTER\n", stderr);
        return 2;
    }
    try {
        const std::wstring printer = ToWide(argv[3], CP_UTF8);
        auto account = std::make_shared<IMAPQueue>();
        account->Name() = L"Demo mailbox";
        account->Details() = {L"localhost", ToWide(argv[1], CP_UTF8), ToWide(argv[2], CP_UTF8), true};
        PrintBodySettings body;
        body.printername = printer;
        account->Actions().Add(std::make_shared<PrintBody>(body));
        PrintAttachmentsSettings attachments;
        attachments.printername = printer;
        account->Actions().Add(std::make_shared<PrintAttachments>(attachments));
        Config config;
        config.GetQueues().Add(account);
        SaveConfig(config);
    } catch (const Exception& e) {
        std::fprintf(stderr, "tavrel-demo-config: %s\n", ToNarrow(e.GetMessage(), CP_UTF8).c_str());
        return 1;
    }
    return 0;
}
