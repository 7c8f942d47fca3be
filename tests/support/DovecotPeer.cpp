/*
 * Drives the Dovecot test peer through its control script and doveadm. Each helper builds a shell
 * command from the script and data-folder settings, runs it through Run, and parses the text that
 * comes back. Accounts get names unique across processes, so tests running side by side stay
 * apart. Mailbox names and passwords are passed inside single quotes.
 */
#include "support/DovecotPeer.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace mailtest {

namespace {

// The trailing space lets the next word be appended directly.
std::string Script() {
    return tvtest::PeerSetting("TAVREL_DOVECOT_SCRIPT") + " ";
}

std::string Dir() {
    return tvtest::PeerSetting("TAVREL_DOVECOT_DIR") + " ";
}

std::string Doveadm(const std::string& arguments) {
    return Run(Script() + "doveadm " + Dir() + arguments);
}

// Asks doveadm for one field in flow format, which prints name=value pairs, and parses the number
// after "field=". For example, "messages=3" gives 3, while a missing field fails the test and
// gives 0.
std::uint32_t StatusField(const Account& account, const std::string& mailbox, const std::string& field) {
    std::string out = Doveadm("-f flow mailbox status -u " + account.user + " " + field + " '" + mailbox + "'");
    auto at = out.find(field + "=");
    EXPECT_NE(at, std::string::npos) << out;
    // stoul stops at the first non-digit, so any fields that follow are ignored.
    return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(out.substr(at + field.size() + 1)));
}

}  // namespace

std::string Run(const std::string& command) {
    std::string out;
    // Standard error is merged into the output so that failures show the tool's own diagnostics.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = ::pclose(pipe);
    // A nonzero exit status fails the test, but the output is still returned to the caller.
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

Account NewAccount() {
    std::random_device random;
    // A random password keeps accounts from sharing credentials.
    return NewAccount("pw-" + std::to_string(random()));
}

Account NewAccount(const std::string& password) {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The process id, a per-process counter and a random number together keep names unique within
    // one run and across parallel runs, giving names like "t1234x0x56789".
    Account account{"t" + std::to_string(::getpid()) + "x" + std::to_string(counter++) + "x" +
                        std::to_string(random() % 100000),
                    password};
    // A quote would end the single-quoted shell argument below.
    EXPECT_EQ(password.find('\''), std::string::npos) << "a password with a quote";
    Run(Script() + "adduser " + Dir() + account.user + " '" + account.password + "'");
    return account;
}

void Seed(const Account& account, const std::string& mailbox, const std::string& message) {
    tvtest::TempDir dir;
    auto file = dir.Path() / "message.eml";
    // Written in binary so CRLF line ends reach the server unchanged.
    std::ofstream(file, std::ios::binary) << message;
    Run(Script() + "seed " + Dir() + account.user + " '" + mailbox + "' " + file.string());
}

void Seed(const Account& account, const std::string& mailbox, const std::vector<std::string>& messages) {
    tvtest::TempDir dir;
    std::string files;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto file = dir.Path() / ("message-" + std::to_string(i) + ".eml");
        std::ofstream(file, std::ios::binary) << messages[i];
        files += " " + file.string();
    }
    // All files go to one seed call, appended in the order of the vector.
    Run(Script() + "seed " + Dir() + account.user + " '" + mailbox + "'" + files);
}

void CreateMailbox(const Account& account, const std::string& mailbox) {
    Doveadm("mailbox create -u " + account.user + " '" + mailbox + "'");
}

std::uint32_t CountOnServer(const Account& account, const std::string& mailbox) {
    return StatusField(account, mailbox, "messages");
}

std::uint32_t UidValidityOnServer(const Account& account, const std::string& mailbox) {
    return StatusField(account, mailbox, "uidvalidity");
}

std::vector<std::uint32_t> UidsOnServer(const Account& account, const std::string& mailbox) {
    std::string out = Doveadm("-f flow fetch -u " + account.user + " uid mailbox '" + mailbox + "' all");
    std::vector<std::uint32_t> uids;
    // Collects the number after each "uid=", with each search resuming past the previous match.
    for (size_t at = out.find("uid="); at != std::string::npos; at = out.find("uid=", at + 4)) {
        uids.push_back(static_cast<std::uint32_t>(std::stoul(out.substr(at + 4))));
    }
    return uids;
}

std::uint32_t CountFlaggedDeleted(const Account& account, const std::string& mailbox) {
    const std::string out = Doveadm("search -u " + account.user + " mailbox '" + mailbox + "' deleted");
    // Search prints one line per message, so counting newlines counts the messages.
    return static_cast<std::uint32_t>(std::count(out.begin(), out.end(), '\n'));
}

std::vector<std::string> SubjectsOnServer(const Account& account, const std::string& mailbox) {
    std::istringstream out(Doveadm("-f tab fetch -u " + account.user + " hdr.subject mailbox '" + mailbox + "' all"));
    std::vector<std::string> subjects;
    std::string line;
    std::getline(out, line);  // the field's name
    while (out >> line) subjects.push_back(line);
    return subjects;
}

void ExpungeOnServer(const Account& account, const std::string& mailbox, std::uint32_t uid) {
    Doveadm("expunge -u " + account.user + " mailbox '" + mailbox + "' uid " + std::to_string(uid));
}

std::string SampleMessage(const std::string& tag) {
    // The headers are fixed and use CRLF line ends; the last body line starts with a dot.
    return "From: Sender <sender@example.com>\r\n"
           "To: Printer <printer@example.com>\r\n"
           "Subject: Test " + tag + "\r\n"
           "Message-ID: <" + tag + "@example.com>\r\n"
           "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\n"
           "\r\n"
           "Body of " + tag + "\r\n"
           ".leading dot line\r\n";
}

}  // namespace mailtest
