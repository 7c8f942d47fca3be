#pragma once
#include "service/mail/Message.h"
#include "support/TestEnvironment.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace rules_test {

// A fixture message of tests/fixtures/rules/, parsed by the real message library.
inline std::shared_ptr<Message> LoadMessage(const std::string& name) {
    std::ifstream file(tvtest::SourcePath("tests/fixtures/rules/" + name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) throw std::runtime_error("missing fixture " + name);
    return std::make_shared<Message>(bytes.data(), bytes.size(), 1);
}

}  // namespace rules_test
