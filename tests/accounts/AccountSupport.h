#pragma once
#include "support/DovecotPeer.h"
#include "support/ServiceTestSupport.h"
#include "support/TestEnvironment.h"

#include "base/Strings.h"
#include "common/actions/ActionDeleteMessage.h"
#include "common/actions/ActionPrintBody.h"
#include "common/Files.h"
#include "common/XMLReader.h"
#include "service/accounts/AccountQueue.h"
#include "service/accounts/Config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tvtest {

// A small message as a server holds it, told apart by its subject (also its Message-ID).
inline std::string ServedMessageWithSubject(const std::string& subject) {
    return "From: Sender <sender@example.org>\r\nTo: printer@example.org\r\nSubject: " + subject +
           "\r\nDate: Mon, 14 Dec 2026 10:00:00 +0000\r\nMessage-ID: <" + subject + "@example.org>\r\n\r\nBody\r\n";
}

// Tests of the real service program in a root of their own.
class ServiceProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        servicetest::AllowOwnFaultHandlers();
        std::filesystem::create_directories(root_.Path() / "var/lib");
    }

    // Starts the real program and waits until its loop has taken the saved configuration.
    std::unique_ptr<servicetest::Child> StartService(const std::filesystem::path& program,
                                                     std::vector<std::string> arguments = {}) {
        using namespace std::chrono_literals;
        auto child = std::make_unique<servicetest::Child>(program, arguments, output_.Path());
        EXPECT_TRUE(servicetest::WaitForText(servicetest::LogPath(), "Running Tavrel in the foreground.", 20s, ++starts_))
            << child->Errors();
        return child;
    }

    TempRoot root_;
    TempDir output_;
    std::size_t starts_ = 0;
};

// An account of the kind `Queue` on the server, with no actions yet.
template <class Queue>
std::shared_ptr<Queue> QueueOn(const std::wstring& name, const std::wstring& server, bool secure,
                                 const mailtest::Account& account = {"user", "secret"}) {
    auto queue = std::make_shared<Queue>();
    queue->Name() = name;
    queue->Details() = {server, ToWide(account.user), ToWide(account.password), secure};
    return queue;
}

// The same on the test's mail server, over TLS.
template <class Queue>
std::shared_ptr<Queue> MakeQueue(const mailtest::Account& account, const std::wstring& name) {
    return QueueOn<Queue>(name, L"localhost", true, account);
}

// Saves a configuration of one account "Printing", checked every minute, that prints each message
// on the raw capture queue and then deletes it. The template is plain text, so each job is the
// message's subject alone.
template <class Queue>
void SavePrintThenDeleteAccount(const mailtest::Account& account) {
    std::filesystem::create_directories(PathFromWide(GetDataFolder()));
    std::ofstream(PathFromWide(GetTemplatePath())) << "<!--cont-->{Subject}";
    Config config;
    auto queue = MakeQueue<Queue>(account, L"Printing");
    queue->Interval() = 60;
    PrintBody::Settings print;
    print.printername = ToWide(PeerSetting("TAVREL_CUPS_RAW_QUEUE"));
    queue->Actions().Add(std::make_shared<PrintBody>(print));
    queue->Actions().Add(std::make_shared<DeleteMessage>());
    config.GetQueues().Add(queue);
    SaveConfig(config);
}

// Gives the account rules that pass only messages whose subject does not contain the text.
inline void SkipSubjectsContaining(AccountQueue& queue, const std::wstring& text) {
    std::wistringstream rules(L"<rules><enabled>true</enabled><allmustbetrue>all</allmustbetrue><ruleheader>"
                              L"<headerfield>Subject</headerfield><comparisontext>" + text +
                              L"</comparisontext><ruletest>Does not contain</ruletest></ruleheader></rules>");
    XMLReader reader;
    queue.GetRules().Clear();
    reader.Push(&queue.GetRules());
    reader.ParseXml(rules);
}

}  // namespace tvtest
