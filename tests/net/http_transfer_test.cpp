// CHttpTransfer on its own against the loopback server: the limits that a
// program test would need megabytes or minutes to reach.
#include "net/http_transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "loopback_server.h"

namespace velmora {
namespace {

// The body is 11 bytes, so a cap of 11 lets it through whole. At 10 the call fails with
// kHttpCannotReceive and kPointTooLarge, and keeps none of the body.
TEST(HttpTransferTest, ABodyInMemoryIsCappedButADownloadIsNot) {
  CLoopbackServer server(CLoopbackServer::Body("0123456789A"));
  COutgoingRequest request;
  request.url = server.Url("/");
  request.memory_cap = 11;
  EXPECT_EQ(CHttpTransfer::Perform(request).body, "0123456789A");

  request.memory_cap = 10;
  const CHttpAnswer capped = CHttpTransfer::Perform(request);
  EXPECT_EQ(capped.code, kHttpCannotReceive);
  EXPECT_EQ(capped.point, kPointTooLarge);
  EXPECT_EQ(capped.body, "");

  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("velmora-transfer-" + std::to_string(::getpid()));
  // The request still carries the cap of 10, yet the download gets 200 and all 11 bytes on disk.
  // The test never makes the "new" folder, so Perform must create it.
  request.download_path = (folder / "new" / "file.bin").string();
  const CHttpAnswer downloaded = CHttpTransfer::Perform(request);
  EXPECT_EQ(downloaded.code, 200);
  std::ostringstream text;
  text << std::ifstream(request.download_path, std::ios::binary).rdbuf();
  EXPECT_EQ(text.str(), "0123456789A");
  // EXPECT failures do not return, so this cleanup runs even when a check above fails.
  std::filesystem::remove_all(folder);
}

TEST(HttpTransferTest, ATimeLimitEndsASilentServer) {
  // The server holds its answer for 1500 ms. With a 300 ms limit, the call must end long before
  // that; the 1200 ms bound leaves room for a slow machine and still stays under the server's
  // delay.
  CLoopbackServer server(CLoopbackServer::Body("late", 1500));
  COutgoingRequest request;
  request.url = server.Url("/");
  request.timeout_ms = 300;
  const auto start = std::chrono::steady_clock::now();
  const CHttpAnswer result = CHttpTransfer::Perform(request);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
  EXPECT_EQ(result.code, kHttpCannotReceive);
  EXPECT_EQ(result.point, kPointTimeout);
}

TEST(HttpTransferTest, PollNeverWaitsLongerThanAsked) {
  // Poll(0) must come back at once. While the server stays silent for 1000 ms, more than 100
  // returns show it never blocks. The 900 ms lower bound shows the loop really outlasted the delay
  // before the body arrived.
  CLoopbackServer server(CLoopbackServer::Body("late", 1000));
  CHttpTransfer transfer;
  COutgoingRequest request;
  request.url = server.Url("/");
  ASSERT_TRUE(transfer.Start(request));
  int polls = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!transfer.Poll(0)) ++polls;
  // Many polls returned while the server kept silent.
  EXPECT_GT(polls, 100);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(transfer.GetResult().body, "late");
}

}  // namespace
}  // namespace velmora
