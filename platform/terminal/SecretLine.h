#pragma once
#include "base/Result.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::terminal {

// One line of secret text (a password) read from the standard input, without its line end. Its
// bytes are wiped when the object goes.
class SecretLine {
public:
    // The longest line taken.
    static constexpr std::size_t kLimit = 4096;

    // Reads up to the first line end or the end of the input. From a terminal it first writes the
    // prompt to the standard error and does not echo what is typed. A line longer than kLimit is
    // refused (EMSGSIZE), and so is an input that ends before its first byte (ENODATA).
    static Result<SecretLine> Read(const char* prompt);

    SecretLine(const SecretLine& other) = default;
    SecretLine& operator=(const SecretLine& other) = default;
    ~SecretLine();

    std::string_view Text() const { return {bytes_.data(), size_}; }

private:
    SecretLine() = default;
    std::array<char, kLimit> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace platform::terminal
