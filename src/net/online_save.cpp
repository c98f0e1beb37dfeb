/*
 * Brings one save file in line with a save server by comparing modification times. An information
 * request gives the server copy's time. A newer server copy is then downloaded over the local
 * file, or a newer local file is uploaded as a multipart form. Every request takes its timeout
 * from one deadline set at the start. Failures return a report text in the script encoding;
 * success returns an empty string.
 */
#include "net/online_save.h"

#include <chrono>
#include <vector>

#include "engine/engine_context.h"
#include "net/http_form.h"
#include "net/unison_answer.h"
#include "save/save_file_store.h"
#include "storage/file.h"
#include "storage/file_system.h"
#include "variables/text_coding.h"

namespace velmora {
namespace {

constexpr const char* kTextNoConnection = "サーバへの接続に失敗しました";
constexpr const char* kTextBrokenExchange = "サーバとの通信中に問題が発生しました";
constexpr const char* kTextBadInfo = "情報取得中にサーバが不正な応答を返しました";
constexpr const char* kTextBadUpload = "アップロード中にサーバが不正な応答を返しました";
constexpr const char* kTextCannotOpen = "指定されたファイルが開けません";

using Clock = std::chrono::steady_clock;

}  // namespace

COnlineSave::COnlineSave(IEngineContext& engine, CHttpOptions options)
    : m_engine(engine), m_options(std::move(options)) {}

std::string COnlineSave::Transfer(std::string_view file, std::string_view server,
                                  std::string_view application, std::string_view id,
                                  std::string_view password) {
  // The information request and the download or upload after it share this single kUnisonTimeoutMs
  // budget.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kUnisonTimeoutMs);
  const std::string file_text(file);
  const size_t backslash = file_text.rfind('\\');
  // The name sent to the server is the part after the last backslash, so "save\\data1.sav" gives
  // "data1.sav". A name without a backslash is sent whole.
  const std::string name = backslash == std::string::npos ? file_text : file_text.substr(backslash + 1);
  // Each part starts with '&' so the query can follow "?mode=info" or "?mode=down" directly.
  const std::string query = "&appname=" + UrlEncode(application) + "&id=" + UrlEncode(id) +
                            "&pass=" + UrlEncode(password) + "&filename=" + UrlEncode(name);
  auto text = [this](const char* utf8) { return m_engine.ToScriptText(utf8); };

  // One request within what is left of the whole exchange's time. An
  // answer's body, or the text that says why there is none.
  auto exchange = [&](COutgoingRequest request, CHttpAnswer& result) -> std::string {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // When an earlier request used up the budget, this one is not sent and the exchange reports a
    // broken exchange.
    if (left <= 0) return text(kTextBrokenExchange);
    request.timeout_ms = left;
    request.ca_file = m_options.ca_file;
    result = CHttpTransfer::Perform(std::move(request));
    // Failing to start or send means the server was never reached. A failure while receiving
    // counts as a broken exchange. Any HTTP status passes here, so the info and upload steps rely
    // on parsing the body.
    if (result.code == kHttpCannotStart || result.code == kHttpCannotSend) {
      return text(kTextNoConnection);
    }
    if (result.code < 0) return text(kTextBrokenExchange);
    return {};
  };

  COutgoingRequest info;
  info.url = std::string(server) + "?mode=info" + query;
  CHttpAnswer answer;
  if (std::string failure = exchange(std::move(info), answer); !failure.empty()) return failure;
  const CUnisonAnswer parsed = ParseUnisonInfo(answer.body);
  if (parsed.kind == EUnisonAnswer::kRefused) return parsed.message;
  if (parsed.kind != EUnisonAnswer::kOk) return text(kTextBadInfo);

  // The file below the save folder (never outside it), found as the save
  // files themselves are: the folder is in the script encoding too.
  const std::string path =
      CSaveFileStore(m_engine.GetSaveFolder(), m_engine.GetEncoding(), {}).PathOf(file_text);
  // An empty path reads as time 0. Any server time above 0 then leads to the download branch,
  // which fails with kTextCannotOpen.
  const int64_t local_time = path.empty() ? 0 : GetFileModificationTime(path, nullptr, kEncodingUtf8);

  // Server copy newer: download. Equal times: nothing to do. Local copy newer: upload.
  if (local_time < parsed.server_time) {
    COutgoingRequest down;
    down.url = std::string(server) + "?mode=down" + query;
    if (std::string failure = exchange(std::move(down), answer); !failure.empty()) return failure;
    // An error page is no save file: the local file stays.
    if (answer.code < 200 || answer.code > 299) return text(kTextBrokenExchange);
    // A true return from WriteFileDurably is taken as failure, as is a true return from
    // CFile::Open below.
    if (path.empty() ||
        WriteFileDurably(path, answer.body.data(), answer.body.size(), kEncodingUtf8, true)) {
      return text(kTextCannotOpen);
    }
    // With a virtual wall clock, the file's modification time is set to the engine's time instead
    // of being left at the system's write time.
    if (m_engine.IsWallClockVirtual()) {
      SetFileModificationTime(path, m_engine.GetUnixTime(), kEncodingUtf8);
    }
    return {};
  }
  if (local_time == parsed.server_time) return {};

  CFile local;
  local.SetEncoding(kEncodingUtf8);
  std::string bytes;
  if (local.Open(path) || !ReadFormFile(local, bytes)) return text(kTextCannotOpen);

  CHttpForm form;
  form.AddText("mode", "up");
  form.AddText("appname", application);
  form.AddText("id", id);
  form.AddText("pass", password);
  form.AddText("filename", name);
  form.AddText("filetime", std::to_string(local_time));
  form.AddFile("file", file_text, bytes, "Content-Type: application/octet-stream");
  // The same boundary must appear in both the Content-Type header and the body built from it.
  const std::string boundary = form.ChooseBoundary(m_engine.GetUnixTime());
  COutgoingRequest up;
  up.post = true;
  up.url = std::string(server);
  up.headers["Content-Type"] = "multipart/form-data; boundary=" + boundary;
  up.body = form.Multipart(boundary);
  if (std::string failure = exchange(std::move(up), answer); !failure.empty()) return failure;
  const CUnisonAnswer uploaded = ParseUnisonUpload(answer.body);
  if (uploaded.kind == EUnisonAnswer::kRefused) return uploaded.message;
  if (uploaded.kind != EUnisonAnswer::kOk) return text(kTextBadUpload);
  return {};
}

}  // namespace velmora
