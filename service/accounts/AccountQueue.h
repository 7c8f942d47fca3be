#pragma once
#include "common/actions/ActionList.h"
#include "common/KeptElements.h"
#include "common/rules/Rules.h"
#include "service/accounts/AccountDetails.h"
#include "service/accounts/IQueue.h"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class Exception;
class MailProtocol;
class Message;
class PrintedMessageDatabase;

// What the account kinds share: the display name, the server and login, the interval and its
// countdown, the rules and the actions, how they are read and written, and the check itself.
class AccountQueue : public IQueue {
public:
    void StartElement(const std::wstring& name, XMLReader& reader) override;
    void Tick(bool trace, Config& config) override;
    bool Process(bool trace, Config& config) override;
    const std::wstring& GetAccountName() const override { return name_; }
    bool RunWizard(EditParent* parent) override;

    // MD5 of the server followed by the account name, as 32 lower-case hexadecimal digits: the
    // display name and the mailbox are not part of it, so renaming keeps the account's records.
    std::wstring GetAccountKey() const;

    // The fields, for the manager's wizard and the conversion of legacy accounts.
    std::wstring& Name() { return name_; }
    AccountDetails& Details() { return details_; }
    const AccountDetails& Details() const { return details_; }
    std::int32_t& Interval() { return interval_; }
    std::int32_t Interval() const { return interval_; }
    std::int32_t Countdown() const { return countdown_; }
    ActionList& Actions() { return actions_; }
    const ActionList& Actions() const { return actions_; }
    Rules& GetRules() { return rules_; }
    const Rules& GetRules() const { return rules_; }

protected:
    AccountQueue() = default;
    // Takes over another account's name, login, interval, and shares its actions and rules.
    void TakeOver(const AccountQueue& other);

    // Stores a leaf field common to every kind; false when the name is none of them.
    bool ReadCommonField(const std::wstring& name, XMLReader& reader);
    // Whether `name` is a leaf field of the kind: the common ones and the kind's own.
    virtual bool IsField(const std::wstring& name) const;
    const KeptElements* Kept() const { return &kept_; }
    // "name", "server", "account", "securepassword".
    void WriteLogin(XMLStream& stream) const;
    // "interval", "secure".
    void WriteSchedule(XMLStream& stream) const;
    // The action list's and the rules' elements.
    void WriteActionsAndRules(XMLStream& stream) const;

    // The check's points of difference between the protocols.
    virtual std::shared_ptr<MailProtocol> NewSession() const = 0;
    virtual std::wstring MailboxToCheck() const = 0;
    // After the actions ran on message `index`: delete it on the server and mark its record as
    // the protocol requires.
    virtual void FinishMessage(MailProtocol& session, Message& message, int index, PrintedMessageDatabase& database,
                               const std::wstring& uid, const std::wstring& accountKey) const = 0;
    // When a delete action has marked the message, before the check deletes it. A protocol that
    // deletes only when the session ends cleanly notes the deletion here, to be carried out at a
    // later check should this session never end.
    virtual void NoteDeletion(const std::wstring& /*uid*/, const std::wstring& /*accountKey*/) const {}
    // Takes a noted deletion back when the message stays on the server after all.
    virtual void ForgetDeletion(const std::wstring& /*uid*/, const std::wstring& /*accountKey*/) const {}
    // After the last message: ends the conversation, which carries out the deletions and the
    // removal half of the moves.
    virtual void EndSession(std::shared_ptr<MailProtocol>& session, PrintedMessageDatabase& database,
                            const std::wstring& accountKey) const;

private:
    // How a check that raised no error ended.
    enum class CheckEnd { Finished, Stopped, MessageKept };
    CheckEnd Check(bool trace, Config& config);
    // After an action failed for a reason outside the message: the message stays on the server,
    // its record is taken back and its deletion forgotten, so the next check handles it again.
    // False when the message is not handled again after all (moved, or its record kept).
    bool KeepMessage(MailProtocol& session, Message& message, int index, int count, const Exception& failure,
                     PrintedMessageDatabase& database, const std::wstring& uid, const std::wstring& messageKey,
                     const std::wstring& accountKey) const;

    // The last message kept: the next check that handles it again starts its actions at the one
    // that failed, so that the actions before it (a page printed, a copy forwarded) are not
    // repeated at every tick for as long as the failure lasts. Held in memory only: a new process
    // or a reloaded configuration runs them all once more.
    struct KeptAt {
        std::wstring uid;
        std::wstring messageKey;
        std::size_t action = 0;
        bool markedForDeletion = false;
    };
    std::optional<KeptAt> keptAt_;

    std::wstring name_;
    std::int32_t interval_ = 1;
    std::int32_t countdown_ = 1;
    AccountDetails details_;
    ActionList actions_;
    Rules rules_;
    // Elements of which this version knows nothing.
    KeptElements kept_;
};
