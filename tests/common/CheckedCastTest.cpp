/*
 * Checks the two checked downcasts on raw and shared pointers. The throwing form returns the
 * pointer when the object is of the asked kind, and otherwise, null included, raises an Exception
 * naming the caller's place. The nullable form returns null for another kind instead.
 */
#include "base/CheckedCast.h"

#include <gtest/gtest.h>

namespace {

struct Node {
    virtual ~Node() = default;
};
struct Text : Node {};
struct Table : Node {};

TEST(CheckedCast, ThrowingFormNamesTheCaller) {
    Text text;
    Node* node = &text;
    EXPECT_EQ(CheckedCast<Text>(node, TV_HERE), &text);

    Table table;
    node = &table;
    try {
        // The 1016 and "actions" given here come back as the "(1016 actions)" suffix of the
        // message.
        CheckedCast<Text>(node, 1016, L"actions");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.GetMessage(), L"Error: Dynamic cast failure (1016 actions)");
        EXPECT_EQ(e.GetCode(), Exception::kTextCode);
    }
    EXPECT_THROW(CheckedCast<Text>(static_cast<Node*>(nullptr), TV_HERE), Exception);
}

TEST(CheckedCast, NullableFormReturnsNullForAnotherKind) {
    Table table;
    Node* node = &table;
    EXPECT_EQ(CheckedCastOrNull<Text>(node, TV_HERE), nullptr);
    EXPECT_EQ(CheckedCastOrNull<Table>(node, TV_HERE), &table);

    const std::shared_ptr<Node> shared = std::make_shared<Text>();
    EXPECT_EQ(CheckedCast<Text>(shared, TV_HERE).get(), shared.get());
    EXPECT_EQ(CheckedCastOrNull<Table>(shared, TV_HERE), nullptr);
    EXPECT_THROW(CheckedCast<Table>(shared, TV_HERE), Exception);
}

}  // namespace
