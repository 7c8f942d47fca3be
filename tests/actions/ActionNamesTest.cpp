/*
 * Table-driven check of each action kind's display properties: short name, detailed name from
 * GetName(true), icon id, description and whether it can be edited. Each Case holds a factory, so
 * every check starts from a fresh action. The print actions are given a printer name first so
 * their detailed names show it. Three sound cases show how the file name is taken from a Windows
 * path, a Unix path and a bare name.
 */
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionList.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "common/actions/ActionThrowException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// make builds the action; the other fields are the values expected from it, detailed being the
// GetName(true) result.
struct Case {
    std::function<std::shared_ptr<IAction>()> make;
    std::wstring name;
    std::wstring detailed;
    int icon;
    std::wstring description;
    bool editable;
};

// The printer name appears in parentheses in the detailed caption.
std::shared_ptr<IAction> MakePrintBody() {
    auto action = std::make_shared<PrintBody>();
    action->SetPrinterName(L"Front Desk");
    return action;
}

std::shared_ptr<IAction> MakePrintAttachments() {
    auto action = std::make_shared<PrintAttachments>();
    action->SetPrinterName(L"Back Office");
    return action;
}

// Default-constructed save, forward and move actions show their default settings in the detailed
// caption, as written here. The delete and throw actions are the two not editable, and the list
// shares icon 102 with the throw action.
const Case kCases[] = {
    {[] { return std::make_shared<ActionList>(); }, L"Action List", L"Action List", 102, L"A list of actions", true},
    {MakePrintBody, L"Print Body", L"Print Body (Front Desk)", 126, L"Print the content of the message", true},
    {MakePrintAttachments, L"Print Attachments", L"Print Attachments (Back Office)", 127,
     L"Print all the message attachments", true},
    {[] { return std::make_shared<Sound>(Sound::Settings{L"C:\\Sounds\\ding.wav"}); }, L"Play Sound",
     L"Play Sound (ding.wav)", 121, L"Play a sound file", true},
    {[] { return std::make_shared<Sound>(Sound::Settings{L"/usr/share/sounds/bell.wav"}); }, L"Play Sound",
     L"Play Sound (bell.wav)", 121, L"Play a sound file", true},
    // A path without a separator is shown whole.
    {[] { return std::make_shared<Sound>(Sound::Settings{L"chime.wav"}); }, L"Play Sound", L"Play Sound (chime.wav)", 121,
     L"Play a sound file", true},
    {[] { return std::make_shared<DeleteMessage>(); }, L"Delete Message", L"Delete Message", 120,
     L"Delete the message from the server", false},
    {[] { return std::make_shared<SaveMessage>(); }, L"Save Message", L"Save Message (/var/lib/Tavrel/email/? Serial ?.eml)", 141,
     L"Save the message to a .eml file", true},
    {[] { return std::make_shared<RunProgram>(RunProgram::Settings{L"/usr/bin/lp", L"-n 2", 60}); }, L"Run Program",
     L"Run Program (/usr/bin/lp -n 2)", 145, L"Run an external program", true},
    {[] { return std::make_shared<ForwardMessage>(); }, L"Forward message", L"Forward message to ? from ?", 152,
     L"Forward or reply to the incoming message", true},
    {[] { return std::make_shared<MoveIMAPMessage>(); }, L"Move Message", L"Move Message to INBOX", 151,
     L"Move message to a different folder", true},
    {[] { return std::make_shared<ThrowException>(); }, L"Throw Exception", L"Throw Exception", 102,
     L"For debugging purposes only", false},
};

TEST(ActionNames, CaptionsIconsDescriptionsAndEditability) {
    for (const Case& c : kCases) {
        const auto action = c.make();
        // The short name labels each failure; the three sound cases share "Play Sound".
        const std::string kind = testing::PrintToString(c.name);
        EXPECT_EQ(action->GetName(false), c.name) << kind;
        EXPECT_EQ(action->GetName(true), c.detailed) << kind;
        EXPECT_EQ(action->GetIconId(), c.icon) << kind;
        EXPECT_EQ(action->GetDescription(), c.description) << kind;
        EXPECT_EQ(action->IsEditable(), c.editable) << kind;
    }
}

}  // namespace
