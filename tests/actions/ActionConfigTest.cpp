/*
 * Reads action lists from configuration text through the shared Read helper and writes them back
 * through Written, checking both the fields each known kind takes in and the exact text that comes
 * out again. Unknown kinds, unknown leaves, newer elements and comments must survive a read, a
 * Clone, and edits to the list (removing, swapping) in their place. Every test works on its own
 * list, so they share no state and need no order.
 */
#include "ActionTestSupport.h"
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionPrinter.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "common/actions/ActionThrowException.h"
#include "common/actions/UnknownAction.h"
#include "base/CheckedCast.h"

#include <gtest/gtest.h>

namespace {

using actions_test::Read;
using actions_test::Written;

// Fetches the list entry at index as the expected kind, so each test can reach that kind's Fields
// or methods in one step.
template <class Kind>
std::shared_ptr<Kind> At(const ActionList& list, int index) {
    return CheckedCast<Kind>(list.GetAt(index), TV_HERE);
}

// Every kind with settings other than its defaults, a list nested two deep, and texts that need
// escaping or hold line breaks. One line, as the configuration file holds it.
const std::wstring kEveryKind =
    L"<actions>"
    L"<printbody><printername>Office &amp; Co</printername><templatename>invoice.txt</templatename>"
    L"<copies>3</copies><pages>2</pages><printallpages>1</printallpages><devmode>00 0f 10 ff</devmode></printbody>"
    L"<printattachments><printername>tavrel-raw</printername><devmode>ab cd</devmode></printattachments>"
    L"<playsound><path>/usr/share/sounds/ding.wav</path></playsound>"
    L"<deletemessage><confirm>true</confirm></deletemessage>"
    L"<actions>"
    L"<savemessage><path>/var/mail/? Serial ?.eml</path></savemessage>"
    L"<actions><throwexception></throwexception></actions>"
    L"<movemessage><mailbox>Archive/2026</mailbox></movemessage>"
    L"</actions>"
    L"<runprogram><program>/usr/bin/lp</program><parameters>-t &quot;? subject ?&quot; &lt;x&gt;</parameters>"
    L"<timeout>-5</timeout></runprogram>"
    L"<forward><to>boss@example.com</to><from>printer@example.com</from>"
    L"<body>Got it.\r\n\r\n? body | quote ? &apos;ok&apos;</body><subject>Fwd: ? subject ?</subject></forward>"
    L"<throwexception></throwexception>"
    L"</actions>";

// Walks the eight top-level entries in order. Index 4 is the nested list, whose own index 1 is a
// list one deeper again.
TEST(ActionConfig, EveryKindIsReadIntoItsFields) {
    const auto list = Read(kEveryKind);
    // Eight, not more, because the two nested lists count as single entries of the outer list.
    ASSERT_EQ(list->GetCount(), 8);

    // Entities in the stored text come back decoded: "&amp;" becomes "&", and the devmode's hex
    // text is kept as bytes that WriteHex spells the same way again.
    const auto& body = At<PrintBody>(*list, 0)->Fields();
    EXPECT_EQ(body.printername, L"Office & Co");
    EXPECT_EQ(body.templatename, L"invoice.txt");
    EXPECT_EQ(body.copies, 3);
    EXPECT_EQ(body.pages, 2);
    EXPECT_EQ(body.printallpages, 1);
    EXPECT_EQ(body.devmode.WriteHex(), L"00 0f 10 ff");

    const auto& attachments = At<PrintAttachments>(*list, 1)->Fields();
    EXPECT_EQ(attachments.printername, L"tavrel-raw");
    EXPECT_EQ(attachments.devmode.WriteHex(), L"ab cd");

    EXPECT_EQ(At<Sound>(*list, 2)->Fields().path, L"/usr/share/sounds/ding.wav");
    // The stored confirm leaf turns off asking when the action is added; the last test below shows
    // that any such leaf does so.
    EXPECT_FALSE(At<DeleteMessage>(*list, 3)->AsksOnAdd());

    const auto nested = At<ActionList>(*list, 4);
    ASSERT_EQ(nested->GetCount(), 3);
    EXPECT_EQ(At<SaveMessage>(*nested, 0)->Fields().path, L"/var/mail/? Serial ?.eml");
    const auto inner = At<ActionList>(*nested, 1);
    ASSERT_EQ(inner->GetCount(), 1);
    // A throwexception with no leaves still reads as its own kind.
    EXPECT_NE(CheckedCastOrNull<ThrowException>(inner->GetAt(0), TV_HERE), nullptr);
    // The inner list's end tag handed the reader back to the middle list.
    EXPECT_EQ(At<MoveIMAPMessage>(*nested, 2)->Fields().mailbox, L"Archive/2026");

    const auto& run = At<RunProgram>(*list, 5)->Fields();
    EXPECT_EQ(run.program, L"/usr/bin/lp");
    // "&quot;", "&lt;" and "&gt;" come back as the plain characters.
    EXPECT_EQ(run.parameters, L"-t \"? subject ?\" <x>");
    // A negative timeout is kept as stored.
    EXPECT_EQ(run.timeout, -5);

    const auto& forward = At<ForwardMessage>(*list, 6)->Fields();
    EXPECT_EQ(forward.to, L"boss@example.com");
    EXPECT_EQ(forward.from, L"printer@example.com");
    // The escaped line breaks and "&apos;" come back as CR LF pairs and a plain apostrophe.
    EXPECT_EQ(forward.body, L"Got it.\r\n\r\n? body | quote ? 'ok'");
    EXPECT_EQ(forward.subject, L"Fwd: ? subject ?");

    EXPECT_NE(CheckedCastOrNull<ThrowException>(list->GetAt(7), TV_HERE), nullptr);
}

TEST(ActionConfig, EveryKindIsWrittenBackByteForByte) {
    // Reading then writing must give back the same string, which also checks that every decoded
    // text is escaped again the same way.
    EXPECT_EQ(Written(*Read(kEveryKind)), kEveryKind);
}

TEST(ActionConfig, DefaultsAreWrittenAsStored) {
    // The default printer depends on the machine, so the expected text is built from it rather
    // than written out.
    const std::wstring printer = GetDefaultPrinterName();
    EXPECT_EQ(Written(PrintBody()), L"<printbody><printername>" + printer +
                                        L"</printername><templatename></templatename><copies>1</copies>"
                                        L"<pages>999</pages><printallpages>0</printallpages><devmode></devmode></printbody>");
    EXPECT_EQ(Written(PrintAttachments()),
              L"<printattachments><printername>" + printer + L"</printername><devmode></devmode></printattachments>");
    EXPECT_EQ(Written(Sound()), L"<playsound><path></path></playsound>");
    EXPECT_EQ(Written(DeleteMessage()), L"<deletemessage><confirm>true</confirm></deletemessage>");
    EXPECT_EQ(Written(SaveMessage()), L"<savemessage><path>/var/lib/Tavrel/email/? Serial ?.eml</path></savemessage>");
    EXPECT_EQ(Written(RunProgram()),
              L"<runprogram><program></program><parameters></parameters><timeout>60</timeout></runprogram>");
    EXPECT_EQ(Written(ForwardMessage()),
              L"<forward><to>? from ?</to><from>? to ?</from>"
              L"<body>Thank you for your message.\r\n\r\n? body | quote ?</body><subject>? subject | re ?</subject></forward>");
    EXPECT_EQ(Written(MoveIMAPMessage()), L"<movemessage><mailbox>INBOX</mailbox></movemessage>");
    EXPECT_EQ(Written(ThrowException()), L"<throwexception></throwexception>");
    EXPECT_EQ(Written(ActionList()), L"<actions></actions>");
}

// Each comment in the input names the rule that its element checks.
TEST(ActionConfig, UnknownElementsAndLeavesChangeNothingAndAreWrittenBack) {
    const auto list = Read(
        L"<actions>"
        // an unknown kind: an action of its own in the list, kept whole; its leaves change nothing else
        L"<printfax><printername>fax</printername><path>/x</path></printfax>"
        // unknown leaves inside known kinds; missing leaves keep their defaults
        L"<movemessage><colour>red</colour></movemessage>"
        L"<runprogram><program>/bin/true</program><mailbox>Junk</mailbox></runprogram>"
        // an element with attributes is not the kind's element
        L"<playsound volume=\"3\"><path>/x.wav</path></playsound>"
        L"</actions>");
    ASSERT_EQ(list->GetCount(), 4);
    // The unknown kind keeps its element name in its display name.
    EXPECT_EQ(At<UnknownAction>(*list, 0)->GetName(true), L"Unknown action printfax: kept, not run");
    EXPECT_EQ(At<MoveIMAPMessage>(*list, 1)->Fields().mailbox, L"INBOX");
    const auto& run = At<RunProgram>(*list, 2)->Fields();
    EXPECT_EQ(run.program, L"/bin/true");
    EXPECT_EQ(run.parameters, L"");
    EXPECT_EQ(run.timeout, 60);
    // Because of the attribute, this element is kept as an unknown action named playsound and not
    // read as a Sound. It cannot be edited.
    EXPECT_EQ(At<UnknownAction>(*list, 3)->GetKind(), L"playsound");
    EXPECT_FALSE(list->GetAt(3)->IsEditable());
    // Written back where they stood, also from the copy that the manager edits.
    const std::wstring written =
        L"<actions>"
        L"<printfax><printername>fax</printername><path>/x</path></printfax>"
        L"<movemessage><colour>red</colour><mailbox>INBOX</mailbox></movemessage>"
        L"<runprogram><program>/bin/true</program><mailbox>Junk</mailbox><parameters></parameters><timeout>60</timeout>"
        L"</runprogram>"
        L"<playsound volume=\"3\"><path>/x.wav</path></playsound>"
        L"</actions>";
    // Unknown leaves stay where they stood, and the known leaves that were missing follow them
    // with their defaults. For example, movemessage writes colour first and then the default
    // mailbox INBOX.
    EXPECT_EQ(Written(*list), written);
    // The clone must carry the unknown parts too, or saving after an edit would drop them.
    EXPECT_EQ(Written(*list->Clone()), written);
}

// Elements of a newer version, at every level and nested, with their text as it stood (entities,
// blanks, empty and self-closing elements), come back unchanged and in place.
TEST(ActionConfig, NewerElementsRoundTripInPlace) {
    // The five entries are printbody, stamp, deletemessage, the nested list, and archive. The
    // duplex and tray leaves and the notify element are newer parts inside known elements.
    const std::wstring stored =
        L"<actions>"
        L"<printbody><printername>Office</printername><duplex><mode>long &amp; edge</mode><sides> 2 </sides></duplex>"
        L"<templatename></templatename><copies>2</copies><pages>999</pages><printallpages>0</printallpages>"
        L"<devmode></devmode><tray/></printbody>"
        L"<stamp><text>PAID</text></stamp>"
        L"<deletemessage><confirm>true</confirm><trash>true</trash></deletemessage>"
        L"<actions><notify><to>me</to></notify><playsound><path>/a.wav</path></playsound></actions>"
        L"<archive></archive>"
        L"</actions>";
    const auto list = Read(stored);
    ASSERT_EQ(list->GetCount(), 5);
    EXPECT_EQ(At<PrintBody>(*list, 0)->Fields().copies, 2);
    EXPECT_EQ(At<UnknownAction>(*list, 1)->GetKind(), L"stamp");
    EXPECT_EQ(At<UnknownAction>(*list, 4)->GetKind(), L"archive");
    // The text inside newer elements, such as " 2 " and "&amp;", must come back exactly, and so
    // must the self-closing tag.
    EXPECT_EQ(Written(*list), stored);
    EXPECT_EQ(Written(*list->Clone()), stored);
    // Removing a known action keeps the others in their order.
    list->RemoveAt(2);
    const std::wstring left = Written(*list);
    // The stamp now sits directly before the nested list, so unknown entries shift along with the
    // known ones.
    EXPECT_NE(left.find(L"</printbody><stamp><text>PAID</text></stamp><actions><notify>"), std::wstring::npos) << left;
    EXPECT_TRUE(left.ends_with(L"</actions><archive></archive></actions>")) << left;
    // An unknown action moves with its place in the list (the manager's Up and Down), and goes when
    // it is deleted.
    auto stamp = list->GetAt(1);
    // Swapping entries 1 and 2 gives printbody, nested list, stamp, archive.
    list->SetAt(1, list->GetAt(2));
    list->SetAt(2, std::move(stamp));
    const std::wstring moved = Written(*list);
    EXPECT_NE(moved.find(L"</printbody><actions><notify><to>me</to></notify><playsound><path>/a.wav</path></playsound>"
                         L"</actions><stamp><text>PAID</text></stamp><archive>"),
              std::wstring::npos)
        << moved;
    // Index 3 is now archive, so the list ends with the stamp.
    list->RemoveAt(3);
    EXPECT_TRUE(Written(*list).ends_with(L"</stamp></actions>")) << Written(*list);
}

// Comments among the actions stay where they stood; they are no actions.
TEST(ActionConfig, CommentsAmongTheActionsAreKeptInPlace) {
    // The count is two because the comments are not entries. They are still written back between
    // the same elements.
    const std::wstring stored = L"<actions><!-- printing --><printbody><printername>Office</printername><templatename>"
                                L"</templatename><copies>1</copies><pages>999</pages><printallpages>0</printallpages>"
                                L"<devmode></devmode></printbody><!-- then newer --><stamp/></actions>";
    const auto list = Read(stored);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(At<UnknownAction>(*list, 1)->GetKind(), L"stamp");
    EXPECT_EQ(Written(*list), stored);
}

// Numbers are read from the start of the text: " 12pages" gives 12 by skipping the blank and
// ignoring the trailing letters, while "many" gives 0.
TEST(ActionConfig, NumbersThatDoNotParseReadAsZero) {
    const auto list = Read(L"<actions><printbody><copies>many</copies><pages> 12pages</pages></printbody></actions>");
    const auto& body = At<PrintBody>(*list, 0)->Fields();
    EXPECT_EQ(body.copies, 0);
    EXPECT_EQ(body.pages, 12);
}

TEST(ActionConfig, AnyConfirmLeafMarksADeleteAsConfirmed) {
    // Even "false" and an empty leaf count, so it is the leaf's presence that is read, not its
    // text.
    for (const std::wstring text : {L"true", L"false", L""}) {
        const auto list = Read(L"<actions><deletemessage><confirm>" + text + L"</confirm></deletemessage></actions>");
        EXPECT_FALSE(At<DeleteMessage>(*list, 0)->AsksOnAdd()) << testing::PrintToString(text);
    }
    const auto unconfirmed = Read(L"<actions><deletemessage></deletemessage></actions>");
    // With no confirm leaf, the action asks when it is added.
    EXPECT_TRUE(At<DeleteMessage>(*unconfirmed, 0)->AsksOnAdd());
}

}  // namespace
