/*
 * Checks that an action's Edit defers to the editor registered for its kind in ActionEditors.
 * ScopedEditor registers a callback for one test and unregisters it by typeid on destruction, so
 * no other test sees it. A kind with no editor throws, while lists and the throw action accept
 * without one. A delete calls its editor as a confirmation until one call returns true, and after
 * that never again.
 */
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionEditors.h"
#include "common/actions/ActionList.h"
#include "common/actions/ActionMoveIMAPMessage.h"
#include "common/actions/ActionSound.h"
#include "common/actions/ActionThrowException.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

// Registers an editor for one test and takes it away again.
template <class Kind>
class ScopedEditor {
public:
    explicit ScopedEditor(std::function<bool(Kind&, EditParent*, const ActionEditContext*)> editor) {
        ActionEditors::Register<Kind>(std::move(editor));
    }
    ~ScopedEditor() { ActionEditors::Unregister(typeid(Kind)); }
    ScopedEditor(const ScopedEditor&) = delete;
    ScopedEditor& operator=(const ScopedEditor&) = delete;
};

// Has no members; it only gives an address to check that the parent reaches the editor unchanged.
class Window : public EditParent {};

TEST(ActionEditors, TheRegisteredEditorEditsItsKind) {
    Window window;
    ActionEditContext context{{L"INBOX", L"Archive"}};
    const ScopedEditor<MoveIMAPMessage> editor([&](MoveIMAPMessage& action, EditParent* parent, const ActionEditContext* given) {
        EXPECT_EQ(parent, &window);
        EXPECT_EQ(given, &context);
        // Picks the last mailbox, "Archive", so the result proves the context reached the editor.
        action.Fields().mailbox = given->mailboxes.back();
        return true;
    });
    MoveIMAPMessage move;
    EXPECT_TRUE(move.Edit(&window, &context));
    EXPECT_EQ(move.Fields().mailbox, L"Archive");
}

TEST(ActionEditors, AKindWithoutAnEditorCannotBeEdited) {
    Sound sound;
    EXPECT_THROW(sound.Edit(nullptr, nullptr), Exception);
}

TEST(ActionEditors, ListsAndTheTestActionAcceptWithoutAnEditor) {
    ActionList list;
    ThrowException fail;
    EXPECT_TRUE(list.Edit(nullptr, nullptr));
    EXPECT_TRUE(fail.Edit(nullptr, nullptr));
}

TEST(ActionEditors, ANewDeleteAsksOnceAndAStoredOneNever) {
    int asked = 0;
    bool answer = false;
    const ScopedEditor<DeleteMessage> confirm([&](DeleteMessage&, EditParent*, const ActionEditContext*) {
        ++asked;
        return answer;
    });
    DeleteMessage fresh;
    EXPECT_FALSE(fresh.Edit(nullptr, nullptr));  // "No"
    EXPECT_TRUE(fresh.AsksOnAdd());
    answer = true;
    EXPECT_TRUE(fresh.Edit(nullptr, nullptr));  // "Yes"
    EXPECT_FALSE(fresh.AsksOnAdd());
    // Once confirmed, Edit returns false without calling the editor, so asked stays at 2.
    EXPECT_FALSE(fresh.Edit(nullptr, nullptr));  // asks nothing once confirmed
    EXPECT_EQ(asked, 2);
}

}  // namespace
