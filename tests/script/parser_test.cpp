/*
 * Runs the script parser on short texts and checks the blocks, messages and labels it produces.
 * ParseText builds a CVelmoraParser for one encoding and optional tag table, loads the text and
 * turns each block into a one-line string with Describe. RunCases then compares those strings case
 * by case and requires that no message was reported. The tests cover tag and parameter syntax,
 * text runs and comments, two-byte characters, control structures rewritten as jumps, malformed
 * structures, labels, line tags driven by tag.ini, and automatic insertion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/parse_messages.h"
#include "script/velmora_parser.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// A block as one line of text: the printed form with byte 0x0B shown as "~"
// and the line in front ("3:[wait time="500"]").
std::string Describe(const CScriptBlock& block) {
  // Put the block's line number in front so each expectation also checks where a block came from.
  // Then turn each 0x0B byte into '~' so internal keys such as "~index" and "~goto" can be written
  // plainly in the expected strings.
  std::string text = std::to_string(block.GetLine()) + ":" + block.ToString();
  for (char& c : text) {
    if (c == '\v') c = '~';
  }
  return text;
}

// Everything one parse yields, kept for comparison: the described blocks in order, the messages as
// the parser reported them, and the label table.
struct Parsed {
  std::vector<std::string> blocks;
  std::vector<std::string> messages;
  LabelTable labels;
};

Parsed ParseText(std::string_view text, int32_t encoding = kEncodingShiftJis,
                 std::shared_ptr<const CIni> tags = nullptr) {
  CVelmoraParser parser(encoding, std::move(tags));
  // Load is expected to return false for every text here, including the malformed ones, whose
  // problems arrive only as messages.
  EXPECT_FALSE(parser.Load(text));
  Parsed parsed;
  for (const ScriptBlockPtr& block : parser.GetBlocks()) parsed.blocks.push_back(Describe(*block));
  parsed.messages = parser.GetMessages();
  parsed.labels = parser.GetLabels();
  return parsed;
}

struct BlockCase {
  const char* name;
  std::string text;
  std::vector<std::string> blocks;
};

// Each case must produce exactly the listed blocks and no messages. The streamed front() is
// evaluated only when the check fails, so it never reads an empty list.
void RunCases(const std::vector<BlockCase>& cases, int32_t encoding = kEncodingShiftJis) {
  for (const BlockCase& c : cases) {
    const Parsed parsed = ParseText(c.text, encoding);
    EXPECT_EQ(parsed.blocks, c.blocks) << c.name;
    EXPECT_TRUE(parsed.messages.empty()) << c.name << ": " << parsed.messages.front();
  }
}

TEST(Parser, TagsAndParameters) {
  // Parameters print in key order, so positional keys "0" and "1" come before letters. A blank
  // after '=' is skipped, so "[x a= b=1]" gives a the whole next word "b=1". An unquoted value
  // ends at a tab or a comment, and a repeated key keeps its last value.
  RunCases({
      {"tag then text, click wait, text",
       "[wait time=500]Hello@World",
       {"1:[wait time=\"500\"]", "1:[print data=\"Hello\"]", "1:[@]", "1:[print data=\"World\"]"}},
      {"positional parameters", "[font 24 bold]", {"1:[font 0=\"24\" 1=\"bold\"]"}},
      {"positional and named in map order",
       "[font size=24 bold]",
       {"1:[font 0=\"bold\" size=\"24\"]"}},
      {"quoted value keeps syntax", "[t v=\"a ]b; //c \\\"q\"]", {"1:[t v=\"a ]b; //c \"q\"]"}},
      {"empty values are present", "[x a= b=1]", {"1:[x a=\"b=1\"]"}},
      {"empty quoted value", "[x a=\"\" b=]", {"1:[x a=\"\" b=\"\"]"}},
      {"repeated key replaces", "[x a=1 a=2]", {"1:[x a=\"2\"]"}},
      {"blanks around equals", "[x a = 1\n  b\n=\n2]", {"1:[x a=\"1\" b=\"2\"]"}},
      {"comment ends an unquoted value", "[image path=a//b]\nc]", {"1:[image 0=\"c\" path=\"a\"]"}},
      {"tab ends a value", "[x a=1\tb]", {"1:[x 0=\"b\" a=\"1\"]"}},
      {"escaped bracket in a value", "[x a=1\\]2]", {"1:[x a=\"1]2\"]"}},
      {"escapes in a name, a key and a value",
       "[n\\ame k\\ey=v\\ w]",
       {"1:[name key=\"v w\"]"}},
      {"positional after a named zero replaces it", "[x 0=a b c]", {"1:[x 0=\"b\" 1=\"c\"]"}},
      {"empty tag is nothing", "[] A", {"1:[print data=\"A\"]"}},
      {"unclosed tag is dropped", " A[wait time=1", {"1:[print data=\"A\"]"}},
      {"unclosed quote is dropped", "[x a=\"abc", {}},
      {"tag spanning lines keeps its first line",
       "\n[x\na=1\n]\n B",
       {"2:[x a=\"1\"]", "5:[print data=\"B\"]"}},
      {"text ends at the first zero byte", std::string(" A\0[x]", 6), {"1:[print data=\"A\"]"}},
  });
}

TEST(Parser, ManyParametersAreOrderedAndTheLastRepeatWins) {
  // More parameters than a tag usually has, written in reverse, one repeated.
  std::string tag = "[x";
  for (int i = 19; i >= 0; --i) tag += " k" + std::to_string(i) + "=" + std::to_string(i);
  tag += " k5=last]";
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back("k" + std::to_string(i));
  // This is a plain string sort, so k10 through k19 fall between k1 and k2, the same order the
  // parser prints in.
  std::sort(keys.begin(), keys.end());
  std::string expected = "1:[x";
  for (const std::string& key : keys) {
    // Every value is the key's number, except k5, whose later repeat "last" replaces its first
    // value.
    expected += " " + key + "=\"" + (key == "k5" ? std::string("last") : key.substr(1)) + "\"";
  }
  expected += "]";
  EXPECT_EQ(ParseText(tag).blocks, std::vector<std::string>{expected});
}

TEST(Parser, TextRuns) {
  // A run of text becomes one print block at the line where it starts. Leading blanks, tabs,
  // carriage returns and comments are dropped, and an escaped line feed keeps the run going onto
  // the next line.
  RunCases({
      {"leading spaces stripped", "   Hello\n", {"1:[print data=\"Hello\"]"}},
      {"escaped space keeps one", "  \\ Hello\n", {"1:[print data=\" Hello\"]"}},
      {"spaces only make nothing", "   \n[x]", {"2:[x]"}},
      {"line comment",
       " Hello; not shown\n B",
       {"1:[print data=\"Hello\"]", "2:[print data=\"B\"]"}},
      {"slash comment and block comment",
       " A//x\n B/*c\nd*/C\n D",
       {"1:[print data=\"A\"]", "2:[print data=\"BC\"]", "4:[print data=\"D\"]"}},
      {"single slash is text", " a/b\n", {"1:[print data=\"a/b\"]"}},
      {"tabs and carriage returns dropped", " a\tb\r\n", {"1:[print data=\"ab\"]"}},
      {"escape, tab and comments in one run",
       " a\\[b\tc/*x*/d; e\n",
       {"1:[print data=\"a[bcd\"]"}},
      {"escapes taken literally", " \\[x\\]\\@\\\\\n", {"1:[print data=\"[x]@\\\"]"}},
      {"escaped line feed continues the run",
       " a\\\nb\n c",
       {"1:[print data=\"a\nb\"]", "3:[print data=\"c\"]"}},
      {"escape at line start is text", "\\abc def", {"1:[print data=\"abc def\"]"}},
      {"lone escape at the end", " a\\", {"1:[print data=\"a\"]"}},
      {"label at the top", "*start\n[x]", {"2:[x]"}},
  });
}

TEST(Parser, TwoByteCharactersAreTakenWhole) {
  // Shift_JIS trail bytes equal to "\", "[", "]" and "@" (0x5C, 0x5B, 0x5D, 0x40).
  const std::string hyou = "\x95\x5C";
  const std::string trail_bracket = "\x83\x5B";
  const std::string trail_close = "\x83\x5D";
  const std::string trail_at = "\x83\x40";
  // A Shift_JIS lead byte makes the parser take the following byte as part of the same character,
  // so these trail bytes neither end a run nor close a value. A lone lead byte at the end of text
  // is kept. Inside an unclosed tag it is dropped along with the tag.
  RunCases({
      {"trail backslash in text", " " + hyou + "A", {"1:[print data=\"" + hyou + "A\"]"}},
      {"trail bracket and at in text",
       " " + trail_bracket + trail_at + trail_close,
       {"1:[print data=\"" + trail_bracket + trail_at + trail_close + "\"]"}},
      {"trail bytes in a value",
       "[x a=" + trail_close + hyou + "]",
       {"1:[x a=\"" + trail_close + hyou + "\"]"}},
      {"lone lead byte at the end", " A\x95", {"1:[print data=\"A\x95\"]"}},
      {"lone lead byte in a tag", "[x a=\x95", {}},
  });
  // In UTF-8 the same bytes are ordinary: 0x95 is a stray continuation byte.
  RunCases({{"utf8 text", " \xE3\x81\x82[x]", {"1:[print data=\"\xE3\x81\x82\"]", "1:[x]"}},
            {"truncated utf8 at the end", " a\xE3\x81", {"1:[print data=\"a\xE3\x81\"]"}}},
           kEncodingUtf8);
}

TEST(Parser, ControlStructuresBecomeJumps) {
  RunCases({
      {"if elseif else",
       "[if exp=a]A[elseif exp=b]B[else]C[/if]D",
       {"1:[if ~index=\"3\" exp=\"a\"]", "1:[print data=\"A\"]", "0:[~goto ~index=\"7\"]",
        "1:[elseif ~index=\"6\" exp=\"b\"]", "1:[print data=\"B\"]", "0:[~goto ~index=\"7\"]",
        "1:[print data=\"C\"]", "1:[print data=\"D\"]"}},
      {"if without else",
       "[if exp=a]A[/if]B",
       {"1:[if ~index=\"2\" exp=\"a\"]", "1:[print data=\"A\"]", "1:[print data=\"B\"]"}},
      {"nested if",
       "[if]A[if]B[else]C[/if][/if]",
       {"1:[if ~index=\"6\"]", "1:[print data=\"A\"]", "1:[if ~index=\"5\"]",
        "1:[print data=\"B\"]", "0:[~goto ~index=\"6\"]", "1:[print data=\"C\"]"}},
      {"loop",
       "[loop exp=x]X[/loop]Y",
       {"1:[loop ~index=\"3\" exp=\"x\"]", "1:[print data=\"X\"]", "0:[~goto ~index=\"0\"]",
        "1:[print data=\"Y\"]"}},
      {"open structures are not reported",
       "[if][loop]A",
       {"1:[if]", "1:[loop]", "1:[print data=\"A\"]"}},
      {"lua", "[lua]a=1[/lua]B", {"1:[lua script=\"a=1\"]", "1:[print data=\"B\"]"}},
      {"lua over lines", "[lua]\nx[1]=2\n[/lua]\n[y]", {"1:[lua script=\"\nx[1]=2\n\"]", "4:[y]"}},
      {"lua without end", "[lua]a=1", {"1:[lua]"}},
  });
}

struct MessageCase {
  const char* name;
  std::string text;
  std::vector<std::string> blocks;
  // Each message is checked as "(line): " followed by the text.
  std::vector<std::string> messages;  // Shift_JIS texts without the prefix
};

// A stray closing or branch tag leaves no block. A misplaced else or elseif inside an if still
// emits its jump, as the "else else" case shows.
TEST(Parser, MalformedStructuresAreReported) {
  const std::string unknown = std::string(kMessageUnknownPreprocessorHead) + "&foo" +
                              std::string(kMessageUnknownPreprocessorTail);
  const std::vector<MessageCase> cases = {
      {"elseif without if", "[elseif]", {}, {"(1): " + std::string(kMessageElseIfWithoutIf)}},
      {"else without if", "\n[else]", {}, {"(2): " + std::string(kMessageElseWithoutIf)}},
      {"else else",
       "[if][else]\n[else][/if]",
       {"1:[if ~index=\"2\"]", "0:[~goto ~index=\"2\"]"},
       {"(2): " + std::string(kMessageElseAfterElse)}},
      {"elseif after else",
       "[if][else][elseif][/if]",
       {"1:[if ~index=\"2\"]", "0:[~goto ~index=\"2\"]"},
       {"(1): " + std::string(kMessageElseIfAfterElse)}},
      {"end if without if", "[/if]", {}, {"(1): " + std::string(kMessageEndIfWithoutIf)}},
      {"end loop without loop", "[/loop]", {}, {"(1): " + std::string(kMessageEndLoopWithoutLoop)}},
      {"unknown preprocessor", "[&foo]", {}, {"(1): " + unknown}},
      {"bad scpsupport mode",
       "[&scpsupport mode=x]",
       {},
       {"(1): " + std::string(kMessageScpSupportMode)}},
      {"line tag without tag.ini", "abc def", {}, {"(1): " + std::string(kMessageLineTagNoConfig)}},
  };
  for (const MessageCase& c : cases) {
    const Parsed parsed = ParseText(c.text);
    EXPECT_EQ(parsed.blocks, c.blocks) << c.name;
    EXPECT_EQ(parsed.messages, c.messages) << c.name;
  }
}

TEST(Parser, MessagesAreUtf8ForUtf8Scripts) {
  // The script is UTF-8, so the reported message is converted too, and the unknown directive name
  // comes back in its own bytes.
  const Parsed parsed = ParseText("\n[&\xE3\x81\x82]", kEncodingUtf8);
  ASSERT_EQ(parsed.messages.size(), 1u);
  EXPECT_EQ(parsed.messages[0], "(2): " + ShiftJisToUtf8(kMessageUnknownPreprocessorHead) +
                                    "&\xE3\x81\x82" +
                                    ShiftJisToUtf8(kMessageUnknownPreprocessorTail));
  // The message constants are stored as Shift_JIS; this pins down the exact UTF-8 bytes that
  // ShiftJisToUtf8 gives for one of them.
  EXPECT_EQ(ShiftJisToUtf8(kMessageElseWithoutIf),
            "else \xE3\x81\xAB\xE5\xAF\xBE\xE5\xBF\x9C\xE3\x81\x99\xE3\x82\x8B if "
            "\xE3\x81\x8C\xE8\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B"
            "\xE3\x82\x93\xE3\x80\x82");  // else に対応する if が見つかりません。
}

TEST(Parser, LabelsMapToTheNextBlock) {
  // A label maps to the index of the next block. Here "start" maps to 0 (the print of A) and
  // "mid|comment" to 1 ([x]), with the text after '|' kept in the name. "mid" and "end" come after
  // the last block, so both map to 2, which equals the block count.
  const Parsed parsed = ParseText("*start\nA\n*mid|comment\n[x]\n*mid\n*end");
  EXPECT_EQ(parsed.labels.at("start"), 0);
  EXPECT_EQ(parsed.labels.at("mid|comment"), 1);
  EXPECT_EQ(parsed.labels.at("mid"), 2);
  EXPECT_EQ(parsed.labels.at("end"), 2);
}

TEST(Parser, LineTagsUseTagIni) {
  // Each section of the table names a line tag, and its numbered keys name the parameters for the
  // comma-separated arguments in order. "half" has no key 1, so "half a,b" produces a message and
  // no block.
  auto tags = std::make_shared<CIni>(kEncodingShiftJis);
  tags->Parse("[say]\n0=name\n1=text\n[half]\n0=a\n");
  const std::vector<MessageCase> cases = {
      {"two arguments", "say Alice,Hello\n", {"1:[say name=\"Alice\" text=\"Hello\"]"}, {}},
      {"spaces after a comma belong to the argument",
       "say A, B;c\r\n X",
       {"1:[say name=\"A\" text=\" B;c\"]", "2:[print data=\"X\"]"},
       {}},
      {"no arguments", "plain\n", {"1:[plain]"}, {}},
      {"escaped comma stays in the argument",
       "say A\\,B,C\n",
       {"1:[say name=\"A,B\" text=\"C\"]"},
       {}},
      {"missing key", "half a,b\n", {}, {"(1): " + std::string(kMessageLineTagNoEntry)}},
      {"unknown section", "zzz a\n", {}, {"(1): " + std::string(kMessageLineTagNoEntry)}},
      {"escaped line start is text", "\\say A,B\n", {"1:[print data=\"say A,B\"]"}, {}},
      {"only at a line start", "[x]say A\n", {"1:[x]", "1:[print data=\"say A\"]"}, {}},
      {"linetag allow=0", "[&linetag allow=0]\nsay A,B\n", {"2:[print data=\"say A,B\"]"}, {}},
      {"linetag prefix",
       "[&linetag allow=1 prefix=#]\n#say A,B\nsay C\n",
       {"2:[say name=\"A\" text=\"B\"]", "3:[print data=\"say C\"]"},
       {}},
      {"linetag back to letters",
       "[&linetag allow=0][&linetag allow=1]\nplain\n",
       {"2:[plain]"},
       {}},
  };
  for (const MessageCase& c : cases) {
    const Parsed parsed = ParseText(c.text, kEncodingShiftJis, tags);
    EXPECT_EQ(parsed.blocks, c.blocks) << c.name;
    EXPECT_EQ(parsed.messages, c.messages) << c.name;
  }
}

TEST(Parser, AutoInsertAndLineEndCommands) {
  // An inserted command takes the line number of the line that triggers it. Scpsupport picks the
  // command by the last visible character of a line, ignoring tabs, comments and carriage returns.
  // A command text that spans lines is parsed as fragments that do not set off insertion again.
  RunCases({
      {"line end command",
       "[&autoinsert target=lineend command=\"[r]\"]\n A\n[x]\n B",
       {"2:[print data=\"A\"]", "2:[r]", "3:[x]", "4:[print data=\"B\"]"}},
      {"line head and blank line",
       "[&autoinsert target=linehead command=\"[h]\"][&autoinsert target=blankline "
       "command=\"[p]\"]\n"
       "\n A\n",
       {"2:[p]", "3:[h]", "3:[print data=\"A\"]"}},
      {"line-end map by last character",
       "[&scpsupport mode=add char=\"!\" command=@][&scpsupport mode=add command=l]\n A!\n B\n",
       {"2:[print data=\"A!\"]", "2:[@]", "3:[print data=\"B\"]", "3:[l]"}},
      {"carriage return and comment are not the last character",
       "[&scpsupport mode=add char=\"!\" command=@]\n A!\t; c\r\n",
       {"2:[print data=\"A!\"]", "2:[@]"}},
      {"scpsupport clears",
       "[&scpsupport mode=add command=l][&scpsupport]\n A\n",
       {"2:[print data=\"A\"]"}},
      {"fragments do not insert again",
       "[&autoinsert target=linehead command=\" B\nC\"]\n A\n",
       {"3:[print data=\"B\"]", "3:[C]", "3:[print data=\"A\"]"}},
      {"autoinsert cleared without command",
       "[&autoinsert target=lineend command=\"[r]\"][&autoinsert target=lineend]\n A\n",
       {"2:[print data=\"A\"]"}},
  });
}

}  // namespace
}  // namespace velmora
