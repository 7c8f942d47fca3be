#pragma once
#include "base/Error.h"

#include <optional>
#include <utility>
#include <variant>

namespace platform {

// The value of a call that can fail, or its Error. Platform calls that hand failures back instead
// of throwing return this; the caller decides what a failure means:
//   auto file = fs::ReadWholeFile(path);
//   if (!file) throw Exception(file.GetError().code, TV_HERE);
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    // Only with a value.
    T& operator*() & { return std::get<0>(state_); }
    const T& operator*() const& { return std::get<0>(state_); }
    T&& operator*() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    // The value, or the fallback when there is none (as std::optional has it).
    template <class U>
    T value_or(U&& fallback) const& {
        return HasValue() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

    // Only without a value.
    const Error& GetError() const { return std::get<1>(state_); }

    // Equal to a value when it holds an equal one.
    template <class U>
    friend bool operator==(const Result& result, const U& value) {
        return result.HasValue() && *result == value;
    }

private:
    std::variant<T, Error> state_;
};

// Success, or the Error of a call that gives no value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool HasValue() const { return !error_; }
    explicit operator bool() const { return HasValue(); }

    // Only without a value.
    const Error& GetError() const { return *error_; }

private:
    std::optional<Error> error_;
};

}  // namespace platform
