#include "engine/velmora.h"

#include <cstdio>

#include "engine/tag_families.h"
#include "input/velmora_input.h"
#include "input/velmora_key_config.h"
#include "services/lua_service.h"
#include "services/debug_service.h"
#include "platform/process.h"
#include "storage/clock_time.h"
#include "storage/encoding.h"
#include "storage/pack_messages.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr size_t kLogBufferSize = 10240;
constexpr char kHiddenPrefix = '\x0B';

bool HasDollarParameter(const CScriptBlock& block) {
  for (const auto& [name, value] : block.GetParameters()) {
    if (!value.empty() && value.front() == '$') return true;
  }
  return false;
}

}  // namespace

CVelmora::CVelmora(CEngineSettings settings, CEngineServices services)
    : m_settings(std::move(settings)), m_services(std::move(services)) {
  m_input = std::make_shared<CVelmoraInput>(m_services.input_device);
  m_key_config = std::make_shared<CVelmoraKeyConfig>(m_input.get());
  m_variables = std::make_shared<CVelmoraVariables>();
  m_variables->SetCharacterSet(GetEncoding());
  // Scripts write string literals in expressions with apostrophes.
  m_variables->AddQuoteCharacter('\'');
  m_random.seed(m_services.host ? m_services.host->GetRandomSeed() : 0);
  m_current_block = std::make_shared<CScriptBlock>();
  // A pack refused while the game runs (a damaged patch, a folder pack) is
  // named in the game's log as well as where it was said before.
  m_previous_pack_handler = SetPackMessageHandler([this](const TPackMessage& message) {
    Log(1, "%s", ToScriptText(message.ToText()).c_str());
    if (m_previous_pack_handler) {
      m_previous_pack_handler(message);
    } else {
      WriteToStandardError(message);
    }
  });
  RegisterTags();
}

CVelmora::~CVelmora() {
  SetPackMessageHandler(std::move(m_previous_pack_handler));
  // Lua acts on the engine through the script API: it goes first.
  m_services.lua.reset();
  m_scripts.Clear();
  if (m_services.debug) m_services.debug->SendExit();
}

int64_t CVelmora::GetUnixTime() const {
  if (!m_settings.virtual_start_time) return velmora::GetCurrentUnixTime();
  // Before the first frame (at Boot) the clock stands at its start.
  const uint32_t origin = m_settings.virtual_clock_origin;
  const uint32_t elapsed = m_now > origin ? m_now - origin : 0;
  return *m_settings.virtual_start_time + static_cast<int64_t>(elapsed / 1000);
}

int32_t CVelmora::GetTimerMilliseconds() const {
  if (!m_settings.virtual_start_time) return GetSystemMilliseconds();
  return static_cast<int32_t>(m_now & 0x7FFFFFFFu);
}

int32_t CVelmora::GetEncoding() const {
  return m_settings.utf8 ? kEncodingUtf8 : kEncodingShiftJis;
}

void CVelmora::RegisterTag(std::string name, TagHandler handler) {
  m_tags.insert_or_assign(std::move(name), std::move(handler));
}

void CVelmora::RegisterTags() {
  RegisterFlowTags(*this);
  RegisterSystemTags(*this);
  RegisterInputTags(*this);
  RegisterDialogTags(*this);
  RegisterModeTags(*this);
}

void CVelmora::Attach(std::shared_ptr<IEngineSubsystem> subsystem) {
  if (!subsystem) return;
  subsystem->Attach(*this, m_services);
  m_subsystems.push_back(std::move(subsystem));
}

bool CVelmora::IsTagRegistered(std::string_view name) const {
  return m_tags.find(std::string(name)) != m_tags.end();
}

void CVelmora::Execute(const CScriptBlock& block, bool replaying) {
  Execute(std::make_shared<CScriptBlock>(block), replaying);
}

void CVelmora::Execute(const ScriptBlockPtr& block, bool replaying) {
  if (!block || block->GetName().empty()) return;

  // "$" values are evaluated into a copy; a block without them is used as it
  // is, so the common case copies no parameter map.
  ScriptBlockPtr prepared = block;
  if (HasDollarParameter(*block)) {
    prepared = std::make_shared<CScriptBlock>(*block);
    for (auto& [name, value] : prepared->GetParameters()) {
      if (!value.empty() && value.front() == '$') value = m_variables->PrepareParameter(value);
    }
  }
  m_current_block = prepared;

  const std::string& name = prepared->GetName();
  if (m_debug_mode != 0 && !replaying && name.front() != kHiddenPrefix && m_debug_level >= 3) {
    std::string trace = FormatTrace(*block, *prepared);
    Log(3, "%s", trace.c_str());
  }

  if (!replaying && prepared->GetLine() >= 0 && m_services.lua) {
    int32_t verdict = 0;
    if (m_services.lua->FilterTag(*prepared, verdict)) {
      Log(1, "[Lua] TagFilter %s: %s", name.c_str(), m_services.lua->GetLastError().c_str());
    } else if (verdict != 0) {
      return;
    }
  }

  auto it = m_tags.find(name);
  if (it == m_tags.end()) {
    InvokeMacro(*prepared);
    return;
  }
  // The handler may replace the registry entry; call a copy.
  TagHandler handler = it->second;
  handler(*prepared, replaying);
}

std::string CVelmora::FormatTrace(const CScriptBlock& original,
                                  const CScriptBlock& prepared) const {
  std::string parameters;
  for (const auto& [key, value] : original.GetParameters()) {
    if (!key.empty() && key.front() == kHiddenPrefix) continue;
    parameters += ' ';
    parameters += key;
    parameters += "=\"";
    parameters += value;
    parameters += '"';
    if (!value.empty() && value.front() == '$') {
      parameters += '(';
      parameters += prepared.GetString(key);
      parameters += ')';
    }
  }
  const int32_t line = prepared.GetLine();
  char head[64];
  if (line == 0) return "[" + prepared.GetName() + parameters + "]";
  std::snprintf(head, sizeof head, "(%d): [", line < 0 ? -line : line);
  const std::string& file = line > 0 ? m_caret.file : prepared.GetSource();
  return file + head + prepared.GetName() + parameters + "]";
}

void CVelmora::VLog(int32_t level, const char* format, va_list args) {
  if (m_debug_mode == 0 || level > m_debug_level) return;
  WriteLog(level, {}, format, args);
}

void CVelmora::VReportTagError(int32_t level, const CScriptBlock& block, const char* format,
                               va_list args) {
  if (m_debug_mode == 0 || level > m_debug_level) return;
  std::string prefix;
  if (block.GetLine() > 0) {
    prefix = m_caret.file + "(" + std::to_string(block.GetLine()) + "): ";
  }
  prefix += block.ToString();
  prefix += ' ';
  WriteLog(level, std::move(prefix), format, args);
}

void CVelmora::WriteLog(int32_t level, std::string prefix, const char* format, va_list args) {
  // Message formats are written in UTF-8 here; a Shift_JIS game logs in
  // Shift_JIS, so the format follows the script encoding.
  std::string converted;
  if (!m_settings.utf8) {
    converted = Utf8ToShiftJis(format);
    format = converted.c_str();
  }
  char buffer[kLogBufferSize];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  std::string line(m_call_stack.size() * 2, ' ');
  line += prefix;
  line += buffer;
  if (line.size() > kLogBufferSize - 1) line.resize(kLogBufferSize - 1);
  WriteLogLine(level, std::move(line));
}

void CVelmora::SetDebugMode(int32_t mode) {
  m_debug_mode = mode;
  // A debugger started after the game is found by the next debug tag.
  if (mode == 2 && m_services.debug) m_services.debug->OpenChannel();
}

void CVelmora::WriteLogLine(int32_t level, std::string line) {
  if (m_services.lua) {
    int32_t verdict = 0;
    if (m_services.lua->FilterLog(line, verdict)) {
      // The failing filter has been removed, so this does not recurse.
      Log(1, "[Lua] LogFilter: %s", m_services.lua->GetLastError().c_str());
    } else if (verdict != 0) {
      return;
    }
  }
  if (m_debug_mode == 1) {
    // The console speaks UTF-8; without a host the line goes to standard error.
    std::string out = m_settings.utf8 ? std::move(line) : ShiftJisToUtf8(line);
    if (m_services.host) {
      m_services.host->WriteConsole(out);
    } else {
      out += '\n';
      std::fputs(out.c_str(), stderr);
    }
  } else if (m_debug_mode == 2 && m_services.debug) {
    // The debugger, like the console, reads UTF-8 whatever the game's encoding.
    std::string out = m_settings.utf8 ? std::move(line) : ShiftJisToUtf8(line);
    out += '\n';
    m_services.debug->AppendLog(level, out);
  }
}

}  // namespace velmora
