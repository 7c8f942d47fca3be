#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunners.h"
#include "common/Files.h"
#include "common/Log.h"
#include "common/TempFile.h"
#include "service/accounts/AccountQueue.h"
#include "service/accounts/CheckLock.h"
#include "service/accounts/Config.h"
#include "service/mail/Imap.h"
#include "service/mail/Message.h"
#include "service/accounts/PendingDeletions.h"
#include "service/accounts/PrintedMessageDatabase.h"
#include "service/ServiceWork.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The product's work for the run loop and the command words.
class ProductServiceWork : public ServiceWork {
public:
    // The actions' work, from the module beside the program.
    void EnsureCanAct() override { ActionRunners::EnsureLoaded(); }
    void ImportLegacyPrintedList() override { database_.ImportLegacyPrintedList(); }
    void RemoveLeftoverFiles() override { PendingDeletions().RemoveLeftovers(); }
    void LoadConfig() override { config_.Load(); }

    void LogNextChecks() override {
        Queues& queues = config_.GetQueues();
        if (queues.GetCount() == 0) {
            Log::Instance().SendMsg(L"No account to check: " + GetConfigPath() + L" holds none");
            return;
        }
        for (int index = 0; index < queues.GetCount(); ++index) {
            const auto* account = dynamic_cast<const AccountQueue*>(queues.GetQueue(index).get());
            if (account == nullptr) continue;
            // The first tick comes a minute after the start; an account is checked when its
            // countdown has run out.
            const std::int32_t minutes = std::max<std::int32_t>(account->Countdown(), 1);
            Log::Instance().SendMsg(L"Next check of " + account->GetAccountName() + L" in " +
                                    std::to_wstring(minutes) + (minutes == 1 ? L" minute" : L" minutes"));
        }
    }
    void DeleteDeferredFiles() override { DeleteDeferredTempFiles(); }
    void Tick(bool trace) override {
        const auto lock = LockForChecks();
        config_.GetQueues().Tick(trace, config_);
    }
    std::vector<std::wstring> CheckNow(bool trace) override {
        const auto lock = LockForChecks();
        return config_.GetQueues().CheckNow(trace, config_);
    }
    void HoldChecks(std::chrono::seconds wait) override { held_.emplace(wait); }
    void DeletePrintedDatabase() override { database_.DeleteFile(); }
    void CompactDatabase() override { database_.CompactDatabase(); }

    void PrintHtml(const std::wstring& html, const std::wstring& printer) override {
        ActionRunners::PrintHtml(html, printer);
    }

    void PrintSavedMessage(const std::vector<char>& bytes, const std::wstring& printer) override {
        auto message = std::make_shared<Message>(bytes.data(), bytes.size(), 0);
        // Never connected: it only fills the actions' protocol argument.
        std::shared_ptr<MailProtocol> protocol = std::make_shared<Imap>();
        PrintBody body;
        body.SetPrinterName(printer.c_str());
        body.Run(message, protocol, config_);
        PrintAttachments attachments;
        attachments.SetPrinterName(printer.c_str());
        attachments.Run(message, protocol, config_);
    }

private:
    // The lock for one run of checks, unless the object holds it already.
    std::optional<CheckLock> LockForChecks() const {
        if (held_) return std::nullopt;
        return std::optional<CheckLock>(std::in_place, std::chrono::seconds(0));
    }

    // Made in this order, released in the reverse one.
    PrintedMessageDatabase database_;
    Config config_;
    std::optional<CheckLock> held_;
};

}  // namespace

std::unique_ptr<ServiceWork> MakeServiceWork() { return std::make_unique<ProductServiceWork>(); }
