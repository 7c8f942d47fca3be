#pragma once
#include <cstdint>
#include <string>

// The identifier a session gave last, kept with its message number and the client's conversation
// mark. A check asks for a message's identifier twice in a row (to remember its position, then to
// look it up); while nothing else went to the server in between, the second answer is the first.
class UidMemo {
public:
    // The kept identifier when it is of message `number` and `mark` is the one it was kept with;
    // null otherwise, and always for mark 0 (a cancelled client answers nothing).
    const std::wstring* Find(std::int32_t number, std::uint64_t mark) const {
        return mark != 0 && mark == mark_ && number == number_ ? &uid_ : nullptr;
    }
    // `mark` is the client's mark right after the answer arrived.
    void Keep(std::int32_t number, std::uint64_t mark, const std::wstring& uid) {
        number_ = number;
        mark_ = mark;
        uid_ = uid;
    }

private:
    std::int32_t number_ = 0;
    std::uint64_t mark_ = 0;
    std::wstring uid_;
};
