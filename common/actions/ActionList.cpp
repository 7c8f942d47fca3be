#include "common/actions/ActionList.h"

#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "common/actions/ActionThrowException.h"
#include "common/actions/UnknownAction.h"
#include "base/CheckedCast.h"
#include "base/Exception.h"
#include "common/Log.h"
#include "base/Strings.h"
#include "common/XMLReader.h"
#include "common/XMLStream.h"
#include "service/mail/Message.h"

#include <exception>

#include <stdexcept>
#include <utility>

namespace {

// A kind with its defaults, for the element that stores it; null for any other name. The print
// actions ask for the default printer only when the stored action names none.
std::shared_ptr<IAction> NewActionFor(const std::wstring& element) {
    if (element == L"printbody") return std::make_shared<PrintBody>(PrintBody::Stored{});
    if (element == L"printattachments") return std::make_shared<PrintAttachments>(PrintAttachments::Stored{});
    if (element == L"playsound") return std::make_shared<Sound>();
    if (element == L"deletemessage") return std::make_shared<DeleteMessage>();
    if (element == L"actions") return std::make_shared<ActionList>();
    if (element == L"throwexception") return std::make_shared<ThrowException>();
    if (element == L"savemessage") return std::make_shared<SaveMessage>();
    if (element == L"runprogram") return std::make_shared<RunProgram>();
    if (element == L"movemessage") return std::make_shared<MoveIMAPMessage>();
    if (element == L"forward") return std::make_shared<ForwardMessage>();
    return nullptr;
}

// A log that cannot even be created must not stop the list as well.
void LogFailure(const std::wstring& text) {
    try {
        Log::Instance().SendMsg(text);
    } catch (...) {
    }
}

std::size_t Checked(int index, std::size_t size) {
    if (index < 0 || static_cast<std::size_t>(index) >= size) throw std::out_of_range("action index out of range");
    return static_cast<std::size_t>(index);
}

}  // namespace

void ActionList::StartElement(const std::wstring& name, XMLReader& reader) {
    // Comments and declarations stay where they were, among the actions.
    if (name.empty() || name.front() == L'!' || name.front() == L'?') {
        kept_.Keep(name, reader);
        return;
    }
    kept_.Known();
    auto action = NewActionFor(name);
    if (!action) {
        // A kind of a newer version: listed, kept in its place and written back, never run.
        actions_.push_back(std::make_shared<UnknownAction>(name, reader));
        return;
    }
    actions_.push_back(action);
    reader.Push(action.get());
}

void ActionList::EndElement(const std::wstring& name, XMLReader& reader) {
    if (name == L"actions") reader.Pop();
}

void ActionList::Write(XMLStream& stream) const {
    stream.OpenElement(L"actions", &kept_);
    for (const auto& action : actions_) action->Write(stream);
    stream.CloseElement();
}

std::shared_ptr<IObject> ActionList::Create() const { return std::make_shared<ActionList>(); }

std::shared_ptr<IAction> ActionList::Clone() const {
    auto copy = std::make_shared<ActionList>();
    for (const auto& action : actions_) copy->Add(CheckedCast<IAction>(action, TV_HERE)->Clone());
    copy->kept_ = kept_;
    return copy;
}

std::wstring ActionList::GetName(bool) const { return L"Action List"; }

std::shared_ptr<IObject> ActionList::GetAt(int index) const { return actions_[Checked(index, actions_.size())]; }

void ActionList::SetAt(int index, std::shared_ptr<IObject> action) {
    actions_[Checked(index, actions_.size())] = std::move(action);
}

void ActionList::RemoveAt(int index) {
    actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(Checked(index, actions_.size())));
}

void ActionList::Add(std::shared_ptr<IObject> action) { actions_.push_back(std::move(action)); }

void ActionList::Run(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>& protocol, Config& config) {
    std::size_t failed = 0;
    RunFrom(0, failed, message, protocol, config);
}

void ActionList::RunFrom(std::size_t first, std::size_t& failed, std::shared_ptr<Message>& message,
                         std::shared_ptr<MailProtocol>& protocol, Config& config) {
    // A copy, so that a child cannot pull the list from under the walk.
    const auto actions = actions_;
    for (std::size_t index = first; index < actions.size(); ++index) {
        const auto& child = actions[index];
        try {
            CheckedCast<IAction>(child, 1016, L"actions")->Run(message, protocol, config);
        } catch (const Exception& e) {
            // The actions after it (a delete among them) must not run on a message whose own
            // handling failed for a reason outside it: the check keeps the message for later.
            if (e.GetKind() == platform::FailureKind::Environment) {
                failed = index;
                throw;
            }
            LogFailure(e.GetMessage());
        } catch (const std::exception& e) {
            LogFailure(ToWide(e.what()));
        } catch (...) {
            LogFailure(L"Unknown exception handling message.");
        }
        // Actions may leave another part current; the next one starts from the whole message.
        message->SelectPart(0);
    }
}
