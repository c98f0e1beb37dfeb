/*
 * Implements the scripts' httpget and httppost tags on one CHttpTransfer. A tag's block is copied,
 * turned into a request and started. Poll advances it each frame. Deliver stores the status and
 * body in the variables the block names, then runs its event handler. Only one request runs at a
 * time: m_block holds the running one's block, and Start does nothing while it is set.
 */
#include "net/velmora_http.h"

#include <cstdio>
#include <utility>

#include "engine/engine_services.h"
#include "engine/velmora.h"
#include "net/http_form.h"
#include "services/touch_service.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr const char* kTextCannotStart = "ドメインが見つからないか、不正なURLです";
constexpr const char* kTextCannotSend = "サーバとの通信に失敗しました";
constexpr const char* kTextCannotReceive = "サーバからの受信に失敗しました";

// Indexed("key", 2) gives "key2".
std::string Indexed(const char* name, int32_t n) { return name + std::to_string(n); }

// The part of a name after its last separator.
std::string LastComponent(const std::string& name) {
  // Either separator counts, so "data/sub\\a.txt" gives "a.txt".
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

CVelmoraHttp::CVelmoraHttp(CVelmora& engine, CHttpOptions options)
    : m_engine(engine), m_options(std::move(options)) {}

void CVelmoraHttp::RegisterTags() {
  for (const bool post : {false, true}) {
    m_engine.RegisterTag(post ? "httppost" : "httpget",
                         [this, post](const CScriptBlock& block, bool) {
                           if (m_engine.IsDebugSkipping()) return;
                           // Already waiting for a request (a tag from Lua or an
                           // event): writing 8 again would make 8 the reason to
                           // return to, and the script would wait for ever.
                           const int32_t reason = m_engine.GetWaitReason();
                           if (reason != kWaitRestoring && reason != kWaitHttp) {
                             m_engine.WriteWaitReason(kWaitHttp);
                             if (auto* touch = m_engine.GetServices().touch.get()) {
                               touch->SetHoldDetection(false);
                             }
                           }
                           m_engine.GetVariables().SetInt("s.http.cancel", 0);
                           Start(block, post);
                         });
  }
}

bool CVelmoraHttp::BuildForm(const CScriptBlock& block, COutgoingRequest& request) {
  CHttpForm form;
  // Keys are read from index 0 until the first missing keyN. With key0 and key2 but no key1, only
  // key0 is sent.
  for (int32_t n = 0; block.Has(Indexed("key", n)); ++n) {
    const std::string key_name = Indexed("key", n);
    const std::string value_name = Indexed("value", n);
    const std::string file_name = Indexed("file", n);
    const std::string& key = block.GetString(key_name);
    // A valueN wins over a fileN of the same index. A key with neither is reported and left out,
    // and the rest of the form is still sent.
    if (block.Has(value_name)) {
      form.AddText(key, block.GetString(value_name));
      continue;
    }
    if (!block.Has(file_name)) {
      m_engine.ReportTagError(1, block, "%sパラメータに対応する %sパラメータまたは %sパラメータがありません。",
                              key_name.c_str(), value_name.c_str(), file_name.c_str());
      continue;
    }
    const std::string& path = block.GetString(file_name);
    const std::shared_ptr<CFile> file = m_engine.GetFiles()->Create();
    std::string bytes;
    if (!file || file->Open(path) || !ReadFormFile(*file, bytes)) {
      m_engine.ReportTagError(1, block, "%sパラメータで指定されたファイルが見つかりません。",
                              file_name.c_str());
      continue;
    }
    // Only the file's last name component goes into the form.
    form.AddFile(key, LastComponent(path), bytes);
  }
  // A single file makes the whole form multipart; a form with text only is URL-encoded.
  if (form.HasFiles()) {
    const std::string boundary = form.ChooseBoundary(m_engine.GetUnixTime());
    request.headers["Content-Type"] = "multipart/form-data; boundary=" + boundary;
    request.body = form.Multipart(boundary);
  } else {
    request.headers["Content-Type"] = "application/x-www-form-urlencoded";
    request.body = form.UrlEncoded();
  }
  return true;
}

void CVelmoraHttp::Start(const CScriptBlock& block, bool post) {
  // A request is already running, so this tag's request is dropped and nothing is delivered for
  // it.
  if (m_block) return;
  m_block = std::make_unique<CScriptBlock>(block);
  COutgoingRequest request;
  request.post = post;
  request.url = block.GetString("url");
  request.ca_file = m_options.ca_file;
  // Header pairs stop at the first index that lacks either its key or its value.
  for (int32_t n = 0; block.Has(Indexed("header_key", n)) && block.Has(Indexed("header_value", n));
       ++n) {
    request.headers[block.GetString(Indexed("header_key", n))] =
        block.GetString(Indexed("header_value", n));
  }
  if (block.Has("filename")) {
    // A relative name is below the game folder, as every file the scripts
    // name.
    const std::vector<std::string> paths =
        ToSystemPaths(block.GetString("filename"), m_engine.GetEncoding());
    if (paths.empty()) {
      // A filename that maps to no system path ends the request at once with kHttpCannotStart and
      // point kPointFile, before the network is used.
      Deliver({kHttpCannotStart, kPointFile, 0, {}});
      return;
    }
    request.download_path = paths.front();
  }
  // The form's Content-Type is set after the header loop, so it replaces any Content-Type header
  // the script gave.
  if (post) BuildForm(block, request);
  if (!m_transfer.Start(std::move(request))) Deliver(m_transfer.GetResult());
}

bool CVelmoraHttp::Poll() {
  // Returns true when no request runs. Otherwise it returns false, even on the frame a result is
  // delivered.
  if (!m_block) return true;
  if (!m_transfer.Poll(m_options.poll_wait_ms)) return false;
  Deliver(m_transfer.GetResult());
  // The frame loop restores the previous wait reason at the next poll.
  return false;
}

void CVelmoraHttp::Cancel() {
  m_transfer.Cancel();
  m_block.reset();
}

void CVelmoraHttp::Deliver(const CHttpAnswer& result) {
  // m_block is taken first, so an event handler that issues another tag finds no running request
  // and can start one.
  const std::unique_ptr<CScriptBlock> block = std::move(m_block);
  m_transfer.Cancel();
  if (!block) return;
  // The body is a text: it ends at its first zero byte, as a C string does.
  std::string text = result.body.substr(0, result.body.find('\0'));
  if (result.code < 0) {
    const char* message = result.code == kHttpCannotStart  ? kTextCannotStart
                          : result.code == kHttpCannotSend ? kTextCannotSend
                                                           : kTextCannotReceive;
    char numbers[32];
    // A resolve failure with no system error gets " (2,0)" appended to its message.
    std::snprintf(numbers, sizeof numbers, " (%d,%d)", result.point, result.system_error);
    text = m_engine.ToScriptText(std::string(message) + numbers);
  }
  CVelmoraVariables& variables = m_engine.GetVariables();
  if (block->Has("varname_code")) variables.SetInt(block->GetString("varname_code"), result.code);
  if (block->Has("varname_data")) variables.SetString(block->GetString("varname_data"), text);
  m_engine.RunEventHandler(*block);
}

}  // namespace velmora
