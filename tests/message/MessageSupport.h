/*
 * Helpers shared by the message tests: read a file's bytes, load a fixture from the source tree,
 * and parse text into a shared Message with a given message number.
 */
#pragma once
#include "service/mail/Message.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace tvtest {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // Copies the whole file in binary mode, so CR bytes are kept.
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string MessageFixture(const std::string& name) {
    return ReadBytes(SourcePath("tests/fixtures/messages/" + name));
}

inline std::shared_ptr<Message> ParseText(const std::string& raw, std::uint32_t index = 0) {
    return std::make_shared<Message>(raw.data(), raw.size(), index);
}

inline std::shared_ptr<Message> LoadMessage(const std::string& name) { return ParseText(MessageFixture(name)); }

}  // namespace tvtest
