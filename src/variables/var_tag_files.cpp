// The var tag's operations on time, files and the program's arguments.
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "script/script_block.h"
#include "storage/file_factory.h"
#include "variables/text_coding.h"
#include "variables/var_tag.h"
#include "variables/var_tag_host.h"
#include "variables/velmora_variables.h"

namespace velmora {

// A "unixtime" parameter replaces the current time. If ToLocalTime gives nullopt, none of the six
// fields are written. The offsets make tm_mon 0 come out as month 1 and add 1900 to tm_year.
void CVarTag::Date(const CScriptBlock& block, const std::string& name) {
  const int64_t unixtime =
      block.Has("unixtime") ? block.GetInt("unixtime") : m_host.GetCurrentUnixTime();
  const auto time = m_host.ToLocalTime(unixtime);
  if (!time) return;
  CVelmoraVariables& variables = Variables();
  variables.SetInt(name + ".year", time->tm_year + 1900);
  variables.SetInt(name + ".month", time->tm_mon + 1);
  variables.SetInt(name + ".day", time->tm_mday);
  variables.SetInt(name + ".hour", time->tm_hour);
  variables.SetInt(name + ".minute", time->tm_min);
  variables.SetInt(name + ".second", time->tm_sec);
}

void CVarTag::UnixTime(const CScriptBlock& /*block*/, const std::string& name) {
  // Variables hold 32 bits, as the scripts have always seen this value.
  Variables().SetInt(name, static_cast<int32_t>(m_host.GetCurrentUnixTime()));
}

void CVarTag::FileExists(const CScriptBlock& block, const std::string& name) {
  const std::string& file = block.GetString("file");
  bool exists = false;
  // With "save", the name is looked up in the save folder. Otherwise it is opened through the
  // data-set factory, where Open returning false means success. With no factory or no handle the
  // result is 0.
  if (IsFlagOn(block, "save")) {
    exists = m_host.IsSaveFolderFile(file);
  } else if (const std::shared_ptr<CFileFactory> factory = m_host.GetFileFactory()) {
    const std::shared_ptr<CFile> handle = factory->Create();
    exists = handle != nullptr && !handle->Open(file);
  }
  Variables().SetInt(name, exists ? 1 : 0);
}

// When the file is missing, the caller's own "noexist" text is stored instead of a formatted time,
// so the script picks its sentinel.
void CVarTag::FileUpdateTime(const CScriptBlock& block, const std::string& name) {
  const auto time = m_host.GetSaveFolderFileTime(block.GetString("file"));
  if (!time) {
    Variables().SetString(name, block.GetString("noexist"));
    return;
  }
  Variables().SetString(name, FormatDateTime(block.GetString("format"), *time));
}

// Nothing is written when there is no factory, the open fails or the size is negative. The buffer
// is min(size, 1 MiB), so a 10-byte file allocates 10 bytes, and a 3 MiB file is read as three 1
// MiB chunks.
void CVarTag::FileCrc(const CScriptBlock& block, const std::string& name) {
  const std::shared_ptr<CFileFactory> factory = m_host.GetFileFactory();
  if (factory == nullptr) return;
  const std::shared_ptr<CFile> handle = factory->Create();
  if (handle == nullptr || handle->Open(block.GetString("file"))) return;
  int64_t remaining = handle->GetSize();
  if (remaining < 0) return;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<unsigned char> chunk(
      static_cast<size_t>(std::min<int64_t>(remaining, kCrcChunkSize)));
  while (remaining > 0) {
    const auto wanted = static_cast<int32_t>(std::min<int64_t>(remaining, kCrcChunkSize));
    const int32_t got = handle->Read(chunk.data(), wanted);
    // A file that ends early (or fails) counts as what could be read.
    if (got <= 0) break;
    crc = crc32(crc, chunk.data(), static_cast<uInt>(got));
    remaining -= got;
  }
  const bool caps = IsFlagOn(block, "caps");
  const bool zerox = IsFlagOn(block, "zerox");
  // For example, crc 0xabcd with caps and zerox gives "0xABCD", and with neither flag gives
  // "abcd". The longest result, "0x" plus 8 digits plus the terminator, is 11 bytes, which fits in
  // text.
  const char* format = zerox ? (caps ? "0x%X" : "0x%x") : (caps ? "%X" : "%x");
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned int>(crc));
  Variables().SetString(name, text);
}

// Each argument becomes name.key. No .size is written, and name.* variables whose keys are not in
// the map are left unchanged.
void CVarTag::GetExeParameter(const CScriptBlock& /*block*/, const std::string& name) {
  for (const auto& [key, value] : m_host.GetApplicationArguments()) {
    Variables().SetString(name + "." + key, value);
  }
}

}  // namespace velmora
