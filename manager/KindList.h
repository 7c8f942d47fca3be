#pragma once
#include "common/IObject.h"

#include <cstddef>
#include <memory>
#include <vector>

// The kinds from which the manager makes new objects, as default prototypes in a fixed order:
//   0  the actions of a POP3 account;
//   1  the actions of an IMAP account: those of list 0, then the move action;
//   2  the account kinds, POP3 then IMAP.
// Any other number gives an empty list.
class KindList {
public:
    static constexpr int kPop3Actions = 0;
    static constexpr int kImapActions = 1;
    static constexpr int kAccounts = 2;

    explicit KindList(int list);

    std::size_t GetCount() const { return prototypes_.size(); }
    // The prototype at `index`; an index outside the list is the standard out-of-range error.
    const IObject& GetAt(std::size_t index) const { return *prototypes_.at(index); }
    // A new object of the kind at `index` (the prototype's IObject::Create).
    std::shared_ptr<IObject> Create(std::size_t index) const { return GetAt(index).Create(); }

private:
    std::vector<std::shared_ptr<IObject>> prototypes_;
};
