/*
 * Checks the two ways an action is copied, using actions read from XML with Read and compared by
 * their written XML with Written. For a single kind, Create and Clone both keep every setting. For
 * a list, Create gives an empty list and Clone copies nested lists deeply. A delete read as
 * confirmed becomes unconfirmed through Create but stays confirmed through Clone. The last test
 * covers editing a list by position, including out-of-range indexes.
 */
#include "ActionTestSupport.h"
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionForwardMessage.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionPrintAttachments.h"
#include "common/actions/ActionPrintBody.h"
#include "common/actions/ActionRunProgram.h"
#include "common/actions/ActionSaveMessage.h"
#include "common/actions/ActionSound.h"
#include "common/actions/ActionThrowException.h"
#include "base/CheckedCast.h"

#include <gtest/gtest.h>

namespace {

using actions_test::Read;
using actions_test::Written;

// The outer list holds three children: the print body, the confirmed delete, and an inner list at
// index 2. That inner list holds a forward and a further list with a sound. Tests compare written
// output with this exact text, so children must be written back in read order with the same
// element layout.
const std::wstring kNested =
    L"<actions>"
    L"<printbody><printername>p1</printername><templatename>t</templatename><copies>4</copies><pages>7</pages>"
    L"<printallpages>1</printallpages><devmode>01 02 03</devmode></printbody>"
    L"<deletemessage><confirm>true</confirm></deletemessage>"
    L"<actions><forward><to>a</to><from>b</from><body>c</body><subject>d</subject></forward>"
    L"<actions><playsound><path>/s.wav</path></playsound></actions></actions>"
    L"</actions>";

TEST(ActionCopy, CreateOfEachKindCopiesItsSettings) {
    const auto list = Read(
        L"<actions>"
        L"<printbody><printername>p1</printername><templatename>t</templatename><copies>4</copies><pages>7</pages>"
        L"<printallpages>1</printallpages><devmode>01 02 03</devmode></printbody>"
        L"<printattachments><printername>p2</printername><devmode>0a</devmode></printattachments>"
        L"<playsound><path>/s.wav</path></playsound>"
        L"<savemessage><path>/m.eml</path></savemessage>"
        L"<runprogram><program>/bin/x</program><parameters>-y</parameters><timeout>5</timeout></runprogram>"
        L"<forward><to>a</to><from>b</from><body>c</body><subject>d</subject></forward>"
        L"<movemessage><mailbox>Done</mailbox></movemessage>"
        L"<throwexception></throwexception>"
        L"</actions>");
    // There are eight kinds here. The index is streamed with each failure so a mismatch points at
    // its kind.
    for (int i = 0; i < list->GetCount(); ++i) {
        const auto original = list->GetAt(i);
        const auto created = original->Create();
        // Create must return a new object, never the same pointer.
        EXPECT_NE(created, original);
        const auto& createdObject = *created;
        const auto& originalObject = *original;
        // typeid is taken on the objects rather than on the shared pointers, because only that
        // yields the dynamic kind.
        EXPECT_EQ(typeid(createdObject), typeid(originalObject));
        EXPECT_EQ(Written(*created), Written(*original)) << i;
    }
}

TEST(ActionCopy, CreateMakesANewListAndANewDelete) {
    const auto list = Read(kNested);
    const auto created = CheckedCast<ActionList>(list->Create(), TV_HERE);
    // kNested has three children, yet Create of the list gives a new, empty list.
    EXPECT_EQ(created->GetCount(), 0);

    const auto confirmed = CheckedCast<DeleteMessage>(list->GetAt(1), TV_HERE);
    // The delete was read with confirm true, so it does not ask; Create resets that.
    ASSERT_FALSE(confirmed->AsksOnAdd());
    EXPECT_TRUE(CheckedCast<DeleteMessage>(confirmed->Create(), TV_HERE)->AsksOnAdd());
}

TEST(ActionCopy, CloneCopiesNestedListsAndEveryField) {
    const auto list = Read(kNested);
    const auto clone = CheckedCast<ActionList>(list->Clone(), TV_HERE);
    EXPECT_EQ(Written(*clone), kNested);
    // A confirmed delete stays confirmed, so editing the copy does not ask again.
    EXPECT_FALSE(CheckedCast<DeleteMessage>(clone->GetAt(1), TV_HERE)->AsksOnAdd());
    // A default delete still asks after Clone, so Clone copies the unconfirmed state as well as
    // the confirmed one.
    EXPECT_TRUE(CheckedCast<DeleteMessage>(DeleteMessage().Clone(), TV_HERE)->AsksOnAdd());

    // Independent all the way down.
    const auto innerOriginal = CheckedCast<ActionList>(list->GetAt(2), TV_HERE);
    const auto innerClone = CheckedCast<ActionList>(clone->GetAt(2), TV_HERE);
    EXPECT_NE(innerOriginal, innerClone);
    // Changing a field inside the cloned inner list and dropping its nested list must leave the
    // original's text unchanged.
    CheckedCast<ForwardMessage>(innerClone->GetAt(0), TV_HERE)->Fields().to = L"changed";
    innerClone->RemoveAt(1);
    EXPECT_EQ(Written(*list), kNested);
}

TEST(ActionCopy, PrinterSettingsOfACopyAreItsOwn) {
    PrintBody original(PrintBody::Settings{});
    original.Fields().devmode.ReadHex(L"01 02 03");
    // Both kinds of copy go through the same checks in one loop.
    for (const auto& copy : {CheckedCast<PrintBody>(original.Create(), TV_HERE), CheckedCast<PrintBody>(original.Clone(), TV_HERE)}) {
        EXPECT_EQ(copy->Fields().devmode.WriteHex(), L"01 02 03");
        // Overwriting the copy's devmode bytes with "ff" must not reach the original.
        copy->Fields().devmode.ReadHex(L"ff");
        EXPECT_EQ(original.Fields().devmode.WriteHex(), L"01 02 03");
    }
}

TEST(ActionCopy, ListEditing) {
    ActionList list;
    list.Add(std::make_shared<Sound>());
    list.Add(std::make_shared<SaveMessage>());
    list.Add(std::make_shared<ThrowException>());
    // SetAt replaces the save at index 1 and RemoveAt(0) drops the sound, leaving the move and
    // then the throw. The move writes the INBOX default.
    list.SetAt(1, std::make_shared<MoveIMAPMessage>());
    list.RemoveAt(0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Written(list),
              L"<actions><movemessage><mailbox>INBOX</mailbox></movemessage><throwexception></throwexception></actions>");
    // Index 2 equals the count, so it is past the end; -1 below also throws.
    EXPECT_THROW(list.GetAt(2), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(-1), std::out_of_range);
}

}  // namespace
