// The save server's answers to unison.
#include "net/unison_answer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One row gives a server body and the kind, time and message expected from parsing it.
struct AnswerCase {
  const char* body;
  EUnisonAnswer kind;
  int64_t time;
  const char* message;
};

TEST(UnisonAnswerTest, InformationAnswers) {
  // Times take only leading digits, an overflow clamps to INT64_MAX, and "OK," reads as 0. The
  // prefix is case-sensitive, so "ok,5" is invalid. Bare "OK" or "NG" with no comma is invalid for
  // information answers.
  const AnswerCase cases[] = {
      {"OK,1700000000", EUnisonAnswer::kOk, 1700000000, ""},
      {"OK,0", EUnisonAnswer::kOk, 0, ""},
      // Leading digits only; no digits read as 0.
      {"OK,1700000000abc,x", EUnisonAnswer::kOk, 1700000000, ""},
      {"OK,", EUnisonAnswer::kOk, 0, ""},
      {"OK,99999999999999999999999", EUnisonAnswer::kOk, INT64_MAX, ""},
      // The message is the second field only.
      {"NG,wrong password,retry", EUnisonAnswer::kRefused, 0, "wrong password"},
      {"NG,", EUnisonAnswer::kRefused, 0, ""},
      {"NG", EUnisonAnswer::kInvalid, 0, ""},
      {"OK", EUnisonAnswer::kInvalid, 0, ""},
      {"ERROR", EUnisonAnswer::kInvalid, 0, ""},
      {"", EUnisonAnswer::kInvalid, 0, ""},
      {"ok,5", EUnisonAnswer::kInvalid, 0, ""},
  };
  for (const AnswerCase& c : cases) {
    const CUnisonAnswer answer = ParseUnisonInfo(c.body);
    EXPECT_EQ(answer.kind, c.kind) << c.body;
    EXPECT_EQ(answer.server_time, c.time) << c.body;
    EXPECT_EQ(answer.message, c.message) << c.body;
  }
}

TEST(UnisonAnswerTest, UploadAnswers) {
  // Unlike information answers, a bare "OK" is accepted here and any text after its comma is
  // ignored. A bare "NG" is still invalid, and server_time is not checked.
  const AnswerCase cases[] = {
      {"OK", EUnisonAnswer::kOk, 0, ""},
      {"OK,saved", EUnisonAnswer::kOk, 0, ""},
      {"NG,quota full,x", EUnisonAnswer::kRefused, 0, "quota full"},
      {"NG", EUnisonAnswer::kInvalid, 0, ""},
  };
  for (const AnswerCase& c : cases) {
    const CUnisonAnswer answer = ParseUnisonUpload(c.body);
    EXPECT_EQ(answer.kind, c.kind) << c.body;
    EXPECT_EQ(answer.message, c.message) << c.body;
  }
}

TEST(UnisonAnswerTest, ShiftJisMessageStaysWhole) {
  // "接続" in Shift_JIS: 0x90 0xDA 0x91 0xB1; no byte is a comma.
  const CUnisonAnswer answer = ParseUnisonInfo("NG,\x90\xda\x91\xb1,x");
  // The comparison is byte for byte, so the parser must keep the message bytes unchanged.
  EXPECT_EQ(answer.message, "\x90\xda\x91\xb1");
}

}  // namespace
}  // namespace velmora
