/*
 * Tests NamedPipe, the service's end of the status pipe, by sending lines to a pipe_reader child.
 * The child prints "connected", then prints each message it receives as "message 512 <hex>", and
 * ends with "timeout" or "disconnected". Each Send becomes one fixed 512-byte message, and the
 * helpers here build the expected lines by hand. The tests cover cutting long text, dropping lines
 * when no reader is present, moving to the next reader, never blocking on a slow reader, refusing
 * a reader of another user, the real service log, and replacing a stale socket.
 */
#include "base/Exception.h"
#include "common/Log.h"
#include "common/NamedPipe.h"
#include "ipc/ChildProcess.h"
#include "platform/ipc/PipeSocket.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tvtest::ChildProcess;

// Writes two uppercase digits per byte, high nibble first, so a byte 0x3D becomes "3D".
std::string Hex(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex;
}

// The 512 bytes of a message carrying ASCII text, built by hand.
std::string Message(const std::string& ascii) {
    // Builds UTF-16 little-endian text: each ASCII character sits at an even offset with a zero
    // high byte, and the rest is zeros. For example, "Hi" starts the hex as "48006900".
    std::string bytes(512, '\0');
    for (std::size_t i = 0; i < ascii.size(); ++i) bytes[2 * i] = ascii[i];
    return "message 512 " + Hex(bytes);
}

// Reverses Message for ASCII text. It skips the 12 characters of "message 512 " and reads the low
// byte of each 16-bit unit, stepping 4 hex digits at a time. It stops at the first zero unit.
std::string Text(const std::string& messageLine) {
    std::string text;
    for (std::size_t i = 12; i + 1 < messageLine.size(); i += 4) {
        const int value = std::stoi(messageLine.substr(i, 2), nullptr, 16);
        if (value == 0) break;
        text += static_cast<char>(value);
    }
    return text;
}

// Gives the count and timeout arguments that pipe_reader takes.
std::vector<std::string> Reader(int count, int timeoutMs) {
    return {std::to_string(count), std::to_string(timeoutMs)};
}

std::string ReaderProgram() { return tvtest::TestProgram("pipe_reader").string(); }

class PipeTest : public ::testing::Test {
protected:
    tvtest::TempRoot root_;
};

TEST_F(PipeTest, EachLineIsOneMessageOf512BytesCutTo126Units) {
    NamedPipe pipe;
    ChildProcess reader(ReaderProgram(), Reader(3, 5000));
    ASSERT_EQ(reader.ReadLine(), "connected");
    const std::string longLine(200, 'L');
    pipe.Send(L"57 2012-03-05 09:04:07 Finished");
    pipe.Send(std::wstring(longLine.begin(), longLine.end()));
    pipe.Send(L"");
    EXPECT_EQ(reader.ReadLine(), Message("57 2012-03-05 09:04:07 Finished"));
    // The 200-character line keeps only its first 126 units, which is 252 bytes followed by zeros.
    EXPECT_EQ(reader.ReadLine(), Message(std::string(126, 'L')));
    // An empty line still sends a full message of zeros.
    EXPECT_EQ(reader.ReadLine(), Message(""));
}

TEST_F(PipeTest, CharacterOutsideTheBasicPlaneIsNeverSplit) {
    // 125 units plus a two-unit pair would need 127 units, so the pair is dropped and the message
    // is zero from byte 250 (125 × 2) to the end.
    const std::string message = NamedPipe::Encode(std::wstring(125, L'a') + L"\U0001F600");
    ASSERT_EQ(message.size(), 512u);
    EXPECT_EQ(message.substr(250), std::string(262, '\0')) << "the pair does not fit and is left out whole";
    const std::string fits = NamedPipe::Encode(std::wstring(124, L'a') + L"\U0001F600");
    // With 124 units the pair fits at bytes 248 to 251, in little-endian order, followed by a zero
    // unit.
    EXPECT_EQ(fits.substr(248, 6), std::string("\x3D\xD8\x00\xDE\x00\x00", 6));
}

TEST_F(PipeTest, LinesWithoutAReaderAreDropped) {
    NamedPipe pipe;
    // This line is sent with no reader connected, so it is lost. Connect then readies the pipe for
    // a client.
    pipe.Send(L"nobody reads this");
    pipe.Connect();
    ChildProcess reader(ReaderProgram(), Reader(2, 500));
    ASSERT_EQ(reader.ReadLine(), "connected");
    pipe.Send(L"first read");
    EXPECT_EQ(reader.ReadLine(), Message("first read"));
    EXPECT_EQ(reader.ReadLine(), "timeout");
}

TEST_F(PipeTest, ReaderThatLeftIsLetGoAndTheNextOneServed) {
    NamedPipe pipe;
    {
        ChildProcess first(ReaderProgram(), Reader(1, 5000));
        ASSERT_EQ(first.ReadLine(), "connected");
        pipe.Send(L"to the first");
        EXPECT_EQ(first.ReadLine(), Message("to the first"));
        EXPECT_EQ(first.Wait(), 0);
    }
    // The manager's reader pulses the client-connect event after each attempt; the service then
    // lets go of the reader that left.
    pipe.Connect();
    ChildProcess second(ReaderProgram(), Reader(1, 5000));
    ASSERT_EQ(second.ReadLine(), "connected");
    pipe.Send(L"to the second");
    EXPECT_EQ(second.ReadLine(), Message("to the second"));

    // Without the pulse the line that finds the reader gone is dropped, the next one delivered.
    EXPECT_EQ(second.Wait(), 0);
    // The previous reader has exited by now.
    ChildProcess third(ReaderProgram(), Reader(1, 5000));
    ASSERT_EQ(third.ReadLine(), "connected");
    pipe.Send(L"dropped");
    pipe.Send(L"to the third");
    EXPECT_EQ(third.ReadLine(), Message("to the third"));
}

TEST_F(PipeTest, ReaderThatDoesNotReadNeverHoldsTheServerUp) {
    NamedPipe pipe;
    ChildProcess reader(ReaderProgram(), {"100000", "500", "--late"});
    ASSERT_EQ(reader.ReadLine(), "connected");
    // Far more than the socket buffer holds: Send must return every time (a blocked Send would
    // hang this test), dropping what does not fit.
    constexpr int kLines = 20000;
    for (int i = 0; i < kLines; ++i) pipe.Send(std::to_wstring(i));
    reader.CloseInput();
    int received = 0;
    std::optional<std::string> line;
    // Reads until the reader reports "timeout" or its output ends.
    while ((line = reader.ReadLine()) && *line != "timeout") {
        // Because the count runs from 0 with no gaps, every dropped line came after the last one
        // received.
        ASSERT_EQ(*line, Message(std::to_string(received))) << "the lines that fit arrive in order";
        ++received;
    }
    EXPECT_GT(received, 0);
    EXPECT_LT(received, kLines);
}

TEST_F(PipeTest, ReaderOfAnotherUserIsRefused) {
    // Root is needed to start the reader as another user.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a reader as another user";
    NamedPipe pipe;
    // Open the socket file to everyone, so that only the check of the peer's credentials stands.
    const auto socket = platform::ipc::PipeSocketPath(NamedPipe::kName);
    // The folders are opened so that the other user can reach the socket file at all.
    ASSERT_EQ(::chmod(socket.parent_path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(root_.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);
    ChildProcess stranger(ReaderProgram(), {"1", "1000", "--as-nobody"});
    ASSERT_EQ(stranger.ReadLine(), "connected");
    pipe.Send(L"secret");
    // The connection is accepted at first, but the server drops it once the peer's credentials are
    // checked, so the reader sees "disconnected" and never gets the text.
    EXPECT_EQ(stranger.ReadLine(), "disconnected");
}

TEST_F(PipeTest, ServiceLogReachesAReaderStampedAndWhole) {
    ChildProcess service(tvtest::TestProgram("log_writer").string(), {"--serve", "Starting"});
    // log_writer echoes its "Starting" line on standard output; reading it here waits until the
    // server is up.
    ASSERT_TRUE(service.ReadLine().has_value());
    ChildProcess reader(ReaderProgram(), Reader(2, 5000));
    ASSERT_EQ(reader.ReadLine(), "connected");

    service.Write("Processing message Hello from a@b\n");
    const auto shortLine = service.ReadLine();
    ASSERT_TRUE(shortLine.has_value());
    const auto message = reader.ReadLine();
    ASSERT_TRUE(message.has_value());
    // The message must be the encoding of exactly the stamped line that log_writer printed.
    EXPECT_EQ(*message, Message(*shortLine));

    const std::string longText(200, 'x');
    service.Write(longText + "\n");
    const auto longLine = service.ReadLine();
    ASSERT_TRUE(longLine.has_value());
    EXPECT_EQ(longLine->substr(longLine->size() - 200), longText) << "standard output gets the whole line";
    const auto cut = reader.ReadLine();
    ASSERT_TRUE(cut.has_value());
    // The pipe carries only the first 126 characters of the stamped line.
    EXPECT_EQ(Text(*cut), longLine->substr(0, 126));
    service.CloseInput();
    EXPECT_EQ(service.Wait(), 0);
}

TEST_F(PipeTest, LiveServerIsNeverTakenOverAndAStaleSocketIsReplaced) {
    {
        ChildProcess service(tvtest::TestProgram("log_writer").string(), {"--serve", "Starting"});
        ASSERT_TRUE(service.ReadLine().has_value());
        try {
            NamedPipe second;
            FAIL() << "a second server end was made";
        } catch (const Exception& e) {
            // A second server end fails with EADDRINUSE while the first process still serves.
            EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(EADDRINUSE));
        }
        service.Kill(SIGKILL);
        service.Wait();
    }
    // After the kill the socket file is left behind, and a new NamedPipe replaces it and serves
    // again.
    NamedPipe after;
    ChildProcess reader(ReaderProgram(), Reader(1, 5000));
    ASSERT_EQ(reader.ReadLine(), "connected");
    after.Send(L"served again");
    EXPECT_EQ(reader.ReadLine(), Message("served again"));
}

}  // namespace
