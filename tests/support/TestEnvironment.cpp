/*
 * Scoped changes to the test environment: TempRoot creates a temporary directory and points
 * TAVREL_ROOT at it, ZoneScope sets TZ, and TempDir is a bare temporary directory, each undoing
 * its change in its destructor. Path helpers join names to directories fixed at build time, and
 * PeerSetting reads a variable the peer script sets.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace tvtest {
namespace {

std::filesystem::path MakeTempDir() {
    std::string pattern = "/tmp/tavrel-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the directory with mode 0700.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

TempRoot::TempRoot() : path_(MakeTempDir()) {
    if (const char* old = std::getenv("TAVREL_ROOT")) {
        previous_ = old;
        // hadPrevious_ tells an unset variable from one set to an empty string, so the destructor
        // restores exactly one of the two.
        hadPrevious_ = true;
    }
    setenv("TAVREL_ROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
    if (hadPrevious_) setenv("TAVREL_ROOT", previous_.c_str(), 1);
    else unsetenv("TAVREL_ROOT");
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

ZoneScope::ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the time functions of the C library use the new TZ at once rather than the
    // cached zone.
    tzset();
}

ZoneScope::~ZoneScope() {
    if (previous_) setenv("TZ", previous_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path SourcePath(const std::string& relative) { return std::filesystem::path(TAVREL_SOURCE_DIR) / relative; }
std::filesystem::path BinaryPath(const std::string& relative) { return std::filesystem::path(TAVREL_BINARY_DIR) / relative; }
std::filesystem::path TestProgram(const std::string& name) { return std::filesystem::path(TAVREL_TEST_PROGRAM_DIR) / name; }

std::string PeerSetting(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset; the test is marked failed but goes on with an empty string.
    if (!value || !*value) {
        ADD_FAILURE() << name << " is not set: run the tests through scripts/with-peers.sh";
        return {};
    }
    return value;
}

}  // namespace tvtest
