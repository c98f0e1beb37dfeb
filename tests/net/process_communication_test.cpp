// The debugger channel: both ends in one process, on a channel name of the
// test's own so that parallel runs never meet.
#include "net/process_communication.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/named_channel.h"

namespace velmora {
namespace {

// The server end records each request's text in arrival order. OnRequest leaves value as the base
// class passed it unless answer is set.
class CRecordingServer final : public CProcessCommunication {
 public:
  explicit CRecordingServer(std::size_t size = kDefaultSize)
      : CProcessCommunication(ERole::kServer, size) {}
  std::vector<std::string> messages;
  // Written back instead of the length when set.
  std::optional<uint32_t> answer;

 protected:
  void OnRequest(std::string_view data, uint32_t& value) override {
    messages.emplace_back(data);
    if (answer) value = *answer;
  }
};

class CRecordingClient final : public CProcessCommunication {
 public:
  CRecordingClient() : CProcessCommunication(ERole::kClient) {}
  std::vector<std::string> replies;

 protected:
  // Each reply's text is recorded in arrival order.
  void OnReply(std::string_view data) override { replies.emplace_back(data); }
};

class ProcessCommunicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make up the channel. It is set before the test body
    // builds any endpoint and removed in TearDown.
    const std::string name = "test-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::setenv(CNamedChannel::kChannelVariable, name.c_str(), 1);
  }
  void TearDown() override { ::unsetenv(CNamedChannel::kChannelVariable); }
};

TEST_F(ProcessCommunicationTest, WithoutADebuggerEverythingFailsQuietly) {
  // With no server, the client is not valid, yet Send, Poll and Flush all return true. In these
  // tests true marks a call that did nothing, and the later tests show false for calls that
  // worked.
  CRecordingClient client;
  EXPECT_FALSE(client.IsValid());
  EXPECT_TRUE(client.Send("line\n"));
  EXPECT_TRUE(client.Poll());
  EXPECT_TRUE(client.Flush(10));
}

TEST_F(ProcessCommunicationTest, SecondMessageWaitsForTheFirstAcknowledgement) {
  CRecordingServer server;
  ASSERT_TRUE(server.IsValid());
  CRecordingClient client;
  ASSERT_TRUE(client.IsValid());
  // Only "first" goes out. "second" is queued, because one message at a time awaits its
  // acknowledgement.
  EXPECT_FALSE(client.Send("first"));
  EXPECT_FALSE(client.Send("second"));
  EXPECT_TRUE(client.IsAwaiting());
  EXPECT_EQ(client.GetQueuedCount(), 1u);

  // No answer yet: the client keeps waiting and sends nothing more.
  EXPECT_FALSE(client.Poll());
  EXPECT_EQ(client.GetQueuedCount(), 1u);

  EXPECT_FALSE(server.Poll());
  ASSERT_EQ(server.messages, std::vector<std::string>{"first"});
  // The answer is taken and the queued message goes out in the same poll.
  EXPECT_FALSE(client.Poll());
  // The reply carries back the text of the request it answers.
  EXPECT_EQ(client.replies, std::vector<std::string>{"first"});
  EXPECT_EQ(client.GetQueuedCount(), 0u);
  EXPECT_TRUE(client.IsAwaiting());
  EXPECT_FALSE(server.Poll());
  EXPECT_EQ(server.messages, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(client.Poll());
  // After the second reply, with nothing queued, the client stops waiting.
  EXPECT_FALSE(client.IsAwaiting());
  // A poll with nothing signalled handles nothing.
  EXPECT_FALSE(server.Poll());
  EXPECT_EQ(server.messages.size(), 2u);
}

TEST_F(ProcessCommunicationTest, MessageLongerThanTheBlockGoesInPiecesInOrder) {
  // With a block of 68, each piece holds at most 64 bytes, so 150 bytes need three pieces. Five
  // rounds of server and client polls give every piece its send-and-acknowledge turn.
  CRecordingServer server(68);
  CRecordingClient client;
  ASSERT_TRUE(client.IsValid());
  std::string text;
  for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 26);
  EXPECT_FALSE(client.Send(text));
  std::string received;
  for (int round = 0; round < 5; ++round) {
    server.Poll();
    client.Poll();
  }
  for (const std::string& piece : server.messages) {
    EXPECT_LE(piece.size(), 64u);
    received += piece;
  }
  EXPECT_EQ(server.messages.size(), 3u);
  EXPECT_EQ(received, text);
}

TEST_F(ProcessCommunicationTest, LengthBeyondTheBlockInAnAnswerReadsAsNothing) {
  CRecordingServer server(64);
  // This value is written back as the reply's length. Since it is far larger than the 64-byte
  // block, the client reads the reply as empty text and still stops waiting.
  server.answer = 0xFFFFFFFFu;
  CRecordingClient client;
  // false here means the message went out.
  ASSERT_FALSE(client.Send("x"));
  server.Poll();
  EXPECT_FALSE(client.Poll());
  EXPECT_EQ(client.replies, std::vector<std::string>{""});
  EXPECT_FALSE(client.IsAwaiting());
}

TEST_F(ProcessCommunicationTest, ServerRoleCannotSendAndClientRoleIsNotServed) {
  CRecordingServer server;
  // Sending from the server role and waiting for a request in the client role both return true,
  // meaning nothing was done.
  EXPECT_TRUE(server.Send("x"));
  EXPECT_TRUE(server.Flush(1));
  CRecordingClient client;
  EXPECT_TRUE(client.WaitRequest(1));
}

TEST_F(ProcessCommunicationTest, StaleObjectsOfAKilledDebuggerAreReplaced) {
  auto first = std::make_unique<CRecordingServer>();
  CRecordingClient stale;
  ASSERT_FALSE(stale.Send("never answered"));
  // A new debugger makes fresh objects; a game that opens now meets it.
  CRecordingServer second;
  first.reset();
  CRecordingClient client;
  ASSERT_TRUE(client.IsValid());
  ASSERT_FALSE(client.Send("hello"));
  second.Poll();
  EXPECT_EQ(second.messages, std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace velmora
