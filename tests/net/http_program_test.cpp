// httpget, httppost and unison in the program itself, run headless against
// a loopback server of the test, in both charsets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "loopback_server.h"
#include "program_fixture.h"
#include "storage/pack_writer.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Every request starts with these headers in this order. The tests append extra headers,
// Content-Length and Content-Type after them.
const std::string kFixedHeaders =
    "Host: 127.0.0.1\r\n"
    "User-Agent: CHttpSocket/1.0 (Windows) Velmora Framework\r\n"
    "Connection: Keep-Alive\r\n"
    "Cache-Control: no-cache\r\n";

// The request line and path of a recorded request.
std::string FirstLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

// A value in double quotes: a URL's "//" would start a comment.
std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

// Script lines that count the frames in the Lua global n and run the Lua
// statement `action` (with the engine as e) at frame `frame`.
std::string AtFrame(int frame, const std::string& action) {
  // With frame 0 the condition never holds, because n is already 1 at its first check. So
  // AtFrame(0, "") only counts frames into n.
  return "[lua]n = 0 function tick(e) n = n + 1 if n == " + std::to_string(frame) + " then " +
         action + " end end "
         "function setup(e) e:setEventHandler({onEnterFrame = 'tick'}) end[/lua]"
         "[calllua function=setup]";
}

// A port nothing listens on: bound, then let go.
int ClosedPort() {
  // Binding to port zero lets the system pick a free loopback port. getsockname reads it back and
  // closing the socket leaves nothing listening there.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  // sin_port is in network byte order and is turned into a host number here.
  return ntohs(address.sin_port);
}

// Each instance runs with one of two charsets chosen by a bool, and Script turns UTF-8 into that
// charset. Expected texts are built with Script for the same reason.
class HttpProgramTest : public CProgramTest {
 protected:
  HttpProgramTest() : CProgramTest("http") {}

  // Runs main.iet (written in UTF-8 here, stored in the game's charset);
  // the variables it ended with.
  std::map<std::string, std::string> Run(const std::string& script,
                                         const std::string& options = "--frames 2000 --log-level 1") {
    WriteSystemIni(32, 32, "");
    Write("main.iet", Script(script));
    // The program dumps its variables to vars.txt at exit; when the run fails, its error output is
    // shown with the failure.
    EXPECT_TRUE(RunProgram("--save-dir " + SaveDir().string() + " --dump-vars " +
                           (m_root / "vars.txt").string() + " " + options))
        << Err();
    return ReadVariables(m_root / "vars.txt");
  }
  // A name outside ASCII, stored in the game's charset like every name.
  fs::path SaveDir() const { return m_root / "セーブ"; }
  std::string Err() const { return ReadText(m_root / "err.txt"); }
  // An error text as the game's variables hold it: the text in the game's
  // charset and its two numbers.
  void ExpectErrorText(const std::string& value, const std::string& utf8) const {
    const std::string text = Script(utf8);
    ASSERT_GE(value.size(), text.size()) << value;
    EXPECT_EQ(value.substr(0, text.size()), text);
    // After the message there must be a space and two integers in parentheses, the second possibly
    // negative, such as " (7,-1)".
    EXPECT_TRUE(std::regex_match(value.substr(text.size()), std::regex(R"( \(\d+,-?\d+\))")))
        << value;
  }
};

TEST_P(HttpProgramTest, GetSendsTheRequestByteForByte) {
  CLoopbackServer server([this](const std::string&) {
    return CLoopbackServer::Answer(200, Script("お知らせ"));
  });
  // The request line shows "/news.php?id=1" for "/a/../news.php?id=1", so dot segments are
  // resolved before sending. The header value あ goes out as the charset's bytes.
  const auto vars = Run("[httpget url=" + Quoted(server.Url("/a/../news.php?id=1")) +
                        " varname_code=c varname_data=d header_key0=X-Zeta header_value0=z "
                        "header_key1=X-Alpha header_value1=あ]\n[var name=after data=1]\n");
  EXPECT_EQ(vars.at("c"), "200");
  EXPECT_EQ(vars.at("d"), Script("お知らせ"));
  // after is set only if the script went on once the answer came.
  EXPECT_EQ(vars.at("after"), "1");
  ASSERT_EQ(server.Requests().size(), 1u);
  // Extra headers follow the fixed ones in name order; curl adds nothing.
  EXPECT_EQ(server.Requests()[0], "GET /news.php?id=1 HTTP/1.1\r\n" + kFixedHeaders +
                                      "X-Alpha: " + Script("あ") + "\r\nX-Zeta: z\r\n\r\n");
}

TEST_P(HttpProgramTest, AnUrlWithoutPathGetsTheRootAndANonSuccessStatusIsDelivered) {
  CLoopbackServer server([](const std::string&) { return CLoopbackServer::Answer(404, "gone"); });
  // The URL has neither scheme nor path: the request asks for "/". The 404 status and its body are
  // delivered as an answer, not as a failure.
  const auto vars = Run("[httpget url=127.0.0.1:" + std::to_string(server.Port()) +
                        " varname_code=c varname_data=d]\n");
  EXPECT_EQ(vars.at("c"), "404");
  EXPECT_EQ(vars.at("d"), "gone");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(FirstLine(server.Requests()[0]), "GET / HTTP/1.1");
}

TEST_P(HttpProgramTest, PostWithTextFieldsSendsAnUrlencodedBody) {
  CLoopbackServer server(CLoopbackServer::Body("OK"));
  // key2 has neither value2 nor file2, so it is left out of the body. The values stay unencoded,
  // the space in "あ い" included, and Content-Length counts the charset's bytes.
  const auto vars =
      Run("[httppost url=" + Quoted(server.Url("/score")) +
          " varname_code=c varname_data=d key0=name value0=\"あ い\" key1=pt value1=10 key2=lost "
          "header_key0=X-Token header_value0=t]\n");
  EXPECT_EQ(vars.at("c"), "200");
  const std::string body = Script("name=あ い&pt=10");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "POST /score HTTP/1.1\r\n" + kFixedHeaders +
                                      "Content-Length: " + std::to_string(body.size()) +
                                      "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                      "X-Token: t\r\n\r\n" + body);
  // The incomplete field is reported and left out.
  EXPECT_NE(Err().find("key2パラメータに対応する value2パラメータまたは file2パラメータがありません。"),
            std::string::npos)
      << Err();
}

TEST_P(HttpProgramTest, PostWithAFileSendsTheWholeFormAsMultipart) {
  CLoopbackServer server(CLoopbackServer::Body("OK"));
  // The file comes out of the game's pack, as scripts name their data.
  const std::string file_bytes("PNG\0\r\n--x", 10);
  CPackWriter writer(8);
  writer.Add("data\\shot.bin", std::vector<uint8_t>(file_bytes.begin(), file_bytes.end()));
  std::vector<uint8_t> pack;
  std::string error;
  // Build returns false on success and fills error otherwise.
  ASSERT_FALSE(writer.Build(pack, error)) << error;
  Write("root.pfs", std::string(pack.begin(), pack.end()));
  const auto vars = Run("[httppost url=" + Quoted(server.Url("/up")) +
                        " varname_code=c varname_data=d key0=title value0=絵 key1=pic "
                        "file1=data\\\\shot.bin key2=gone file2=data\\\\none.bin]\n");
  EXPECT_EQ(vars.at("c"), "200");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  const std::smatch found = [&] {
    std::smatch match;
    // The boundary is chosen while the program runs, so it is read back from the request's
    // Content-Type header.
    std::regex_search(request, match, std::regex("boundary=([0-9]+)\r\n"));
    return match;
  }();
  ASSERT_FALSE(found.empty()) << request;
  const std::string boundary = found[1];
  // The file part names only the last component, "shot.bin", and has no Content-Type line of its
  // own. file2 names a missing file; it is reported and left out of the form.
  const std::string body = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n" +
                           Script("絵") + "\r\n--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"pic\"; "
                           "filename=\"shot.bin\"\r\n\r\n" +
                           file_bytes + "\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(request, "POST /up HTTP/1.1\r\n" + kFixedHeaders + "Content-Length: " +
                         std::to_string(body.size()) +
                         "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                         "\r\n\r\n" + body);
  EXPECT_NE(Err().find("file2パラメータで指定されたファイルが見つかりません。"),
            std::string::npos)
      << Err();
}

TEST_P(HttpProgramTest, RedirectsAreFollowedForGetOnlyAndALoopIsStopped) {
  CLoopbackServer server([&](const std::string& request) {
    const std::string line = FirstLine(request);
    if (line.rfind("GET /final", 0) == 0) return CLoopbackServer::Answer(200, "final");
    if (line.rfind("GET /loop", 0) == 0) return CLoopbackServer::Answer(302, "", "Location: /loop\r\n");
    return CLoopbackServer::Answer(302, "moved", "Location: /final\r\n");
  });
  auto vars = Run("[httpget url=" + Quoted(server.Url("/start")) + " varname_code=c varname_data=d]\n"
                  "[httppost url=" + Quoted(server.Url("/form")) + " varname_code=pc varname_data=pd key0=a value0=1]\n"
                  "[httpget url=" + Quoted(server.Url("/loop")) + " varname_code=lc varname_data=ld]\n");
  EXPECT_EQ(vars.at("c"), "200");
  EXPECT_EQ(vars.at("d"), "final");
  // A POST's redirect is its answer.
  EXPECT_EQ(vars.at("pc"), "302");
  EXPECT_EQ(vars.at("pd"), "moved");
  EXPECT_EQ(vars.at("lc"), "-3");
  ExpectErrorText(vars.at("ld"), "サーバからの受信に失敗しました");
  const auto requests = server.Requests();
  // start, final, form, then the loop's first request and ten redirects.
  ASSERT_EQ(requests.size(), 3u + 11u);
  // The followed request is a fresh GET that carries only the fixed headers.
  EXPECT_EQ(requests[1], "GET /final HTTP/1.1\r\n" + kFixedHeaders + "\r\n");
  EXPECT_EQ(FirstLine(requests[2]), "POST /form HTTP/1.1");
}

TEST_P(HttpProgramTest, ChunkedCloseDelimitedAndBinaryBodies) {
  CLoopbackServer server([](const std::string& request) {
    if (FirstLine(request).rfind("GET /chunked", 0) == 0) {
      // One chunk of 4 bytes and then the zero-length last chunk give "abcd".
      return CLoopbackAnswer{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "4\r\nabcd\r\n0\r\n\r\n"};
    }
    if (FirstLine(request).rfind("GET /zero", 0) == 0) {
      return CLoopbackServer::Answer(200, std::string("text\0binary", 11));
    }
    // This answer has no length, so its body runs until the server closes the connection.
    return CLoopbackAnswer{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end"};
  });
  const auto vars = Run("[httpget url=" + Quoted(server.Url("/chunked")) + " varname_code=c varname_data=d]"
                        "[httpget url=" + Quoted(server.Url("/closed")) + " varname_code=c2 varname_data=d2]"
                        "[httpget url=" + Quoted(server.Url("/zero")) + " varname_code=c3 varname_data=d3]\n");
  EXPECT_EQ(vars.at("d"), "abcd");
  EXPECT_EQ(vars.at("c2"), "200");
  EXPECT_EQ(vars.at("d2"), "until the end");
  // A body is a text up to its first zero byte.
  EXPECT_EQ(vars.at("d3"), "text");
}

TEST_P(HttpProgramTest, FailuresGiveTheirCodesAndTexts) {
  CLoopbackServer cut([](const std::string&) {
    return CLoopbackAnswer{"HTTP/1.1 200 OK\r\nContent-Le"};
  });
  // An unresolvable host and the unsupported ftp scheme both give -1, a refused connection gives
  // -2, and an answer cut inside its headers gives -3.
  const auto vars = Run("[httpget url=\"http://no-such-host.invalid/x\" varname_code=c1 varname_data=d1]"
                        "[httpget url=\"http://127.0.0.1:" + std::to_string(ClosedPort()) +
                        "/\" varname_code=c2 varname_data=d2]"
                        "[httpget url=" + Quoted(cut.Url("/")) + " varname_code=c3 varname_data=d3]"
                        "[httpget url=\"ftp://127.0.0.1/x\" varname_code=c4 varname_data=d4]\n");
  EXPECT_EQ(vars.at("c1"), "-1");
  ExpectErrorText(vars.at("d1"), "ドメインが見つからないか、不正なURLです");
  EXPECT_EQ(vars.at("c2"), "-2");
  ExpectErrorText(vars.at("d2"), "サーバとの通信に失敗しました");
  EXPECT_EQ(vars.at("c3"), "-3");
  ExpectErrorText(vars.at("d3"), "サーバからの受信に失敗しました");
  EXPECT_EQ(vars.at("c4"), "-1");
}

TEST_P(HttpProgramTest, TheTagBlockIsFiredAsAnEventHandler) {
  CLoopbackServer server(CLoopbackServer::Body("x"));
  // With label, the answer makes the script jump to *got as an event handler, so skipped is never
  // set. landed reads $c as 200, showing the code was stored before the jump.
  const auto vars = Run("[httpget url=" + Quoted(server.Url("/")) +
                        " varname_code=c varname_data=d label=got]\n"
                        "[var name=skipped data=1]\n*got\n[var name=landed data=\"$c\"]\n");
  EXPECT_EQ(vars.count("skipped"), 0u);
  EXPECT_EQ(vars.at("landed"), "200");
}

TEST_P(HttpProgramTest, CancelResumesWithoutAResult) {
  // The answer is held back 1500 ms. The hook cancels at frame 10, the script resumes without
  // writing c or d, and c keeps "unset".
  CLoopbackServer server(CLoopbackServer::Body("late", 1500));
  // A frame hook sets s.http.cancel at the tenth frame.
  const auto vars =
      Run(AtFrame(10, "e:tag{'var', name='s.http.cancel', data='1'}") + "[var name=c data=unset]"
          "[httpget url=" + Quoted(server.Url("/")) + " varname_code=c varname_data=d]"
          "[var name=resumed system=unixtime]\n");
  EXPECT_EQ(vars.at("c"), "unset");
  EXPECT_EQ(vars.count("d"), 0u);
  EXPECT_EQ(vars.count("resumed"), 1u);
}

// A second request while one runs is ignored, and the script still goes on
// once the first is answered.
TEST_P(HttpProgramTest, ASecondRequestWhileOneRunsIsIgnored) {
  // The hook at frame 5 issues a second httpget while the first waits for its 300 ms delay. It
  // sends no request and never sets c2, and the first one still completes.
  CLoopbackServer server(CLoopbackServer::Body("first", 300));
  const auto vars =
      Run(AtFrame(5, "e:tag{'httpget', url='" + server.Url("/second") + "', varname_code='c2'}") +
          "[httpget url=" + Quoted(server.Url("/first")) + " varname_code=c varname_data=d]"
          "[var name=after data=1]\n");
  EXPECT_EQ(vars.at("d"), "first");
  EXPECT_EQ(vars.count("c2"), 0u);
  EXPECT_EQ(vars.at("after"), "1");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(FirstLine(server.Requests()[0]), "GET /first HTTP/1.1");
}

TEST_P(HttpProgramTest, DownloadGoesToAFileBelowTheGameFolder) {
  const std::string bytes("\x89PNG\0\x01\x02", 7);
  CLoopbackServer server(CLoopbackServer::Body(bytes));
  // The doubled backslashes in the script name directories, which are created below the game
  // folder. d is empty because the body went to the file.
  const auto vars = Run("[httpget url=" + Quoted(server.Url("/f")) +
                        " varname_code=c varname_data=d filename=取得\\\\sub\\\\news.bin]\n");
  EXPECT_EQ(vars.at("c"), "200");
  EXPECT_EQ(vars.at("d"), "");
  const fs::path file = m_root / "game" / "取得" / "sub" / "news.bin";
  EXPECT_EQ(ReadText(file), bytes);
  // Nothing of the temporary file is left.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    (void)entry;
    ++entries;
  }
  // Only news.bin is in the directory, so no temporary file is left beside it.
  EXPECT_EQ(entries, 1u);
}

TEST_P(HttpProgramTest, AFailedDownloadLeavesTheOldFile) {
  CLoopbackServer cut([](const std::string&) {
    // The answer promises 100 bytes, sends 7 and closes, which counts as a receive failure with
    // code -3.
    return CLoopbackAnswer{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"};
  });
  Write("news.txt", "old");
  const auto vars = Run("[httpget url=" + Quoted(cut.Url("/f")) +
                        " varname_code=c varname_data=d filename=news.txt]\n");
  EXPECT_EQ(vars.at("c"), "-3");
  EXPECT_EQ(ReadText(m_root / "game" / "news.txt"), "old");
  // Three entries mean the failed download left no temporary file in the game folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_root / "game"), fs::directory_iterator()), 3)
      << "main.iet, system.ini and news.txt only";
}

// A server that answers after 2 s: the frames go on meanwhile (a frame hook
// counts them), each waiting at most a frame's length for the network.
TEST_P(HttpProgramTest, ASlowServerNeverBlocksAFrame) {
  CLoopbackServer server(CLoopbackServer::Body("slow", 2000));
  const auto start = std::chrono::steady_clock::now();
  // record runs only after httpget is answered and stores the frame count n in the variable
  // frames. The frame limit is set high so the run lasts past the 2 s delay.
  const auto vars = Run(
      AtFrame(0, "") +
      "[lua]function record(e) e:tag{'var', name='frames', data=tostring(n)} end[/lua]"
      "[httpget url=" + Quoted(server.Url("/")) +
          " varname_code=c varname_data=d][calllua function=record]\n",
      "--frames 100000");
  // The run cannot end sooner, because the script waits for the delayed answer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(vars.at("d"), "slow");
  // A blocking request would have held the loop in one frame; even a slow
  // machine runs dozens in 2 s.
  EXPECT_GE(std::stoi(vars.at("frames")), 20);
}

TEST_P(HttpProgramTest, AShortRunEndsWhileTheRequestWaits) {
  CLoopbackServer server(CLoopbackServer::Body("slow", 2000));
  // Twenty frames end the run before the answer comes; c keeps "waiting", so the code is written
  // only when an answer arrives.
  const auto vars = Run("[var name=c data=waiting][httpget url=" + Quoted(server.Url("/")) +
                            " varname_code=c varname_data=d]\n",
                        "--frames 20");
  EXPECT_EQ(vars.at("c"), "waiting");
}

// HTTPS against a loopback server whose certificate is made for the test:
// trusted through the tests' own certificate file it answers; without it
// verification fails and the request fails as a communication error.
TEST_P(HttpProgramTest, HttpsVerifiesTheServer) {
  const std::string key = (m_root / "key.pem").string();
  const std::string certificate = (m_root / "cert.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " +
                           certificate + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string serve = "python3 " VELMORA_SOURCE_DIR "/tests/net/https_test_server.py " +
                            certificate + " " + key + " 2";
  std::FILE* server = ::popen(serve.c_str(), "r");
  ASSERT_NE(server, nullptr);
  char line[32] = {};
  // The server script's first output line holds its port, which atoi reads.
  ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
  const std::string url = "https://127.0.0.1:" + std::to_string(std::atoi(line)) + "/secure";
  ::setenv("VELMORA_TEST_CA_FILE", certificate.c_str(), 1);
  const auto trusted = Run("[httpget url=" + Quoted(url) + " varname_code=c varname_data=d]\n");
  ::unsetenv("VELMORA_TEST_CA_FILE");
  const auto untrusted = Run("[httpget url=" + Quoted(url) + " varname_code=c varname_data=d]\n");
  ::pclose(server);
  EXPECT_EQ(trusted.at("c"), "200");
  EXPECT_EQ(trusted.at("d"), "secure");
  EXPECT_EQ(untrusted.at("c"), "-2");
  ExpectErrorText(untrusted.at("d"), "サーバとの通信に失敗しました");
}

// unison against a save server on the loopback: the information request,
// then a download, an upload or nothing.
class UnisonProgramTest : public HttpProgramTest {
 protected:
  static constexpr int64_t kServerTime = 1700000000;

  // A save server answering the information request with `info` and the
  // upload with `upload`; a download gets "SERVER COPY".
  static CLoopbackServer::Responder SaveServer(std::string info, std::string upload) {
    // The branch follows the request line: mode=info and mode=down are GET queries, while the
    // upload is a POST with its mode in the body and lands in the last branch.
    return [info, upload](const std::string& request) {
      const std::string line = FirstLine(request);
      if (line.find("mode=info") != std::string::npos) return CLoopbackServer::Answer(200, info);
      if (line.find("mode=down") != std::string::npos) {
        return CLoopbackServer::Answer(200, "SERVER COPY");
      }
      return CLoopbackServer::Answer(200, upload);
    };
  }
  // The save file sub/save01.dat with `bytes`, last written at `time`.
  fs::path WriteSave(const std::string& bytes, int64_t time) {
    const fs::path path = SaveDir() / "sub" / "save01.dat";
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, before utime. Writing after
    // utime would move the time again.
    std::ofstream(path, std::ios::binary) << bytes;
    // Access and modification times are both set, and unison compares the file's time with the
    // server's.
    const utimbuf times{static_cast<time_t>(time), static_cast<time_t>(time)};
    ::utime(path.c_str(), &times);
    return path;
  }
  // What unison left in s.result (nothing there on success).
  static std::string ResultOf(const std::map<std::string, std::string>& vars) {
    const auto found = vars.find("s.result");
    return found == vars.end() ? std::string() : found->second;
  }
  // `url` is quoted already.
  std::map<std::string, std::string> Unison(const std::string& url) {
    // "a b" and "p/w" check the encoding: %20 and %2F in query strings, unchanged in the upload
    // form.
    return Run("[unison file=sub\\\\save01.dat server=" + url +
               " appname=game id=\"a b\" pass=p/w]\n");
  }
};

TEST_P(UnisonProgramTest, ANewerLocalFileIsUploaded) {
  CLoopbackServer server(SaveServer("OK," + std::to_string(kServerTime), "OK"));
  // The local file is 100 s newer than the server's copy, so the information request is followed
  // by an upload.
  WriteSave(std::string("LOCAL\0\r\n", 8), kServerTime + 100);
  const auto vars = Unison(Quoted(server.Url("/sync.php")));
  EXPECT_EQ(ResultOf(vars), "");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u) << Err();
  // The query values are encoded; the name is the last component.
  EXPECT_EQ(FirstLine(requests[0]),
            "GET /sync.php?mode=info&appname=game&id=a%20b&pass=p%2Fw&filename=save01.dat "
            "HTTP/1.1");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(requests[1], found, std::regex("boundary=([0-9]+)\r\n")));
  const std::string b = found[1];
  auto part = [&](const std::string& name, const std::string& value) {
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
  };
  // The form carries the values unencoded and the whole file argument as
  // the file's name.
  const std::string body = part("mode", "up") + part("appname", "game") + part("id", "a b") +
                           part("pass", "p/w") + part("filename", "save01.dat") +
                           part("filetime", std::to_string(kServerTime + 100)) + "--" + b +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"sub\\save01.dat\"\r\nContent-Type: application/octet-stream"
                           "\r\n\r\n" + std::string("LOCAL\0\r\n", 8) + "\r\n--" + b + "--\r\n";
  EXPECT_EQ(requests[1], "POST /sync.php HTTP/1.1\r\n" + kFixedHeaders + "Content-Length: " +
                             std::to_string(body.size()) +
                             "\r\nContent-Type: multipart/form-data; boundary=" + b + "\r\n\r\n" +
                             body);
}

TEST_P(UnisonProgramTest, ANewerServerCopyReplacesTheFileKeepingABackup) {
  CLoopbackServer server(SaveServer("OK," + std::to_string(kServerTime), "OK"));
  // The local file is a second older than the server's copy, so unison downloads it with
  // mode=down.
  const fs::path path = WriteSave("OLD", kServerTime - 1);
  const auto vars = Unison(Quoted(server.Url("/sync.php")));
  EXPECT_EQ(ResultOf(vars), "");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(FirstLine(requests[1]),
            "GET /sync.php?mode=down&appname=game&id=a%20b&pass=p%2Fw&filename=save01.dat "
            "HTTP/1.1");
  EXPECT_EQ(ReadText(path), "SERVER COPY");
  // The replaced content is kept next to the file with ".bak" appended.
  EXPECT_EQ(ReadText(path.string() + ".bak"), "OLD");
}

struct UnisonCase {
  const char* name;
  const char* info;
  const char* upload;
  // The local file's time against the server's (none: no file).
  std::optional<int64_t> local_offset;
  const char* result;  // UTF-8
  size_t requests;
};

class UnisonOutcomeTest : public UnisonProgramTest {};

TEST_P(UnisonOutcomeTest, Outcomes) {
  // Same time gives only the information request. With no file anywhere and server time 0, nothing
  // follows either. A local file with server time 0 is uploaded. For "NG", the second field is the
  // result, and unknown answers give the invalid-response texts.
  const UnisonCase cases[] = {
      {"same time", "OK,1700000000", "OK", 0, "", 1},
      {"no copy anywhere", "OK,0", "OK", std::nullopt, "", 1},
      {"no server copy", "OK,0", "OK", 5, "", 2},
      {"refused", "NG,パスワードが違います,retry", "OK", 0, "パスワードが違います", 1},
      {"bad information", "ERROR", "OK", 0, "情報取得中にサーバが不正な応答を返しました", 1},
      {"refused upload", "OK,0", "NG,容量不足", 5, "容量不足", 2},
      {"bad upload answer", "OK,0", "DONE", 5, "アップロード中にサーバが不正な応答を返しました", 2},
  };
  for (const UnisonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The save folder is emptied between cases so no file or backup from an earlier case remains.
    fs::remove_all(SaveDir());
    if (c.local_offset) WriteSave("LOCAL", kServerTime + *c.local_offset);
    CLoopbackServer server(SaveServer(Script(c.info), Script(c.upload)));
    const auto vars = Unison(Quoted(server.Url("/sync.php")));
    EXPECT_EQ(ResultOf(vars), Script(c.result));
    EXPECT_EQ(server.Requests().size(), c.requests);
    if (*c.result != '\0') {
      // err.txt is searched for the UTF-8 text in both charsets, while s.result holds it in the
      // game's charset.
      EXPECT_NE(Err().find(c.result), std::string::npos) << Err();
    }
  }
}

TEST_P(UnisonOutcomeTest, AnUnreachableServer) {
  WriteSave("LOCAL", kServerTime);
  // A refused connection and an answer broken inside its headers give two different result texts.
  const auto vars = Unison(Quoted("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/sync.php"));
  EXPECT_EQ(ResultOf(vars), Script("サーバへの接続に失敗しました"));
  CLoopbackServer cut([](const std::string&) { return CLoopbackAnswer{"HTTP/1.1 200 OK\r\nCon"}; });
  EXPECT_EQ(ResultOf(Unison(Quoted(cut.Url("/sync.php")))), Script("サーバとの通信中に問題が発生しました"));
}

// Each suite runs once per charset; CharsetName names the two instances.
INSTANTIATE_TEST_SUITE_P(Charsets, UnisonProgramTest, ::testing::Bool(), CharsetName);
INSTANTIATE_TEST_SUITE_P(Charsets, UnisonOutcomeTest, ::testing::Bool(), CharsetName);

INSTANTIATE_TEST_SUITE_P(Charsets, HttpProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
