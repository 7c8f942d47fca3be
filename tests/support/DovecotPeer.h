#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The Dovecot that scripts/with-peers.sh starts (scripts/peers/dovecot.sh).
namespace mailtest {

struct Account {
    std::string user;
    std::string password;
};

// A login of its own on the peer, so that tests running side by side never see each other's mail.
Account NewAccount();
// The same with a password of the caller's, taken exactly (spaces included).
Account NewAccount(const std::string& password);
// Appends a message (text with CRLF line ends) to a mailbox, creating the mailbox when missing.
void Seed(const Account& account, const std::string& mailbox, const std::string& message);
// The same for many messages in one call to the server's tools, in order.
void Seed(const Account& account, const std::string& mailbox, const std::vector<std::string>& messages);
void CreateMailbox(const Account& account, const std::string& mailbox);
// What the server holds now, read with doveadm beside the sessions under test.
std::uint32_t CountOnServer(const Account& account, const std::string& mailbox);
std::uint32_t UidValidityOnServer(const Account& account, const std::string& mailbox);
std::vector<std::uint32_t> UidsOnServer(const Account& account, const std::string& mailbox);
// The messages flagged \Deleted and not yet removed.
std::uint32_t CountFlaggedDeleted(const Account& account, const std::string& mailbox);
// The subjects of the messages in the mailbox (each a word without blanks), in order.
std::vector<std::string> SubjectsOnServer(const Account& account, const std::string& mailbox);
void ExpungeOnServer(const Account& account, const std::string& mailbox, std::uint32_t uid);

// A small message whose subject and body carry `tag`.
std::string SampleMessage(const std::string& tag);

// Output of a shell command; fails the test when it does not succeed.
std::string Run(const std::string& command);

}  // namespace mailtest
