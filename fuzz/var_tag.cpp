// Fuzzes the var tag's text operations. The first byte picks the operation
// and the script encoding; the rest is split at NUL bytes into the values of
// "source", "string"/"delimiter", "escape", "position" and "length".
#include "variables/var_tag.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_block.h"
#include "variables/var_tag_host.h"
#include "variables/velmora_variables.h"

namespace {

using namespace velmora;

// Every subsystem is missing; the clock and the generator are fixed.
class CFuzzHost final : public IVarTagHost {
 public:
  // Answers every host request with a fixed value, so a run depends only on the input bytes.
  explicit CFuzzHost(int32_t encoding) : m_encoding(encoding) {}
  CVelmoraVariables& GetVariables() override { return m_variables; }
  int32_t GetScriptEncoding() override { return m_encoding; }
  void ReportError(int32_t, const CScriptBlock&, std::string_view) override {}
  std::mt19937& GetRandomGenerator() override { return m_random; }
  int64_t GetCurrentUnixTime() override { return 0; }
  std::optional<std::tm> ToLocalTime(int64_t) override { return std::nullopt; }
  std::shared_ptr<CFileFactory> GetFileFactory() override { return nullptr; }
  bool IsSaveFolderFile(std::string_view) override { return false; }
  std::optional<std::tm> GetSaveFolderFileTime(std::string_view) override { return std::nullopt; }
  std::map<std::string, std::string> GetApplicationArguments() override { return {}; }

 private:
  CVelmoraVariables m_variables;
  int32_t m_encoding;
  // A fixed seed of 1 makes the "random" operation repeat for the same input.
  std::mt19937 m_random{1};
};

constexpr const char* kOperations[] = {
    "length",           "find",
    "substr",           "explode",
    "implode",          "url_encode",
    "url_decode",       "base64_encode",
    "to_utf8",          "to_sjis",
    "convert_encoding", "character_reference_to_utf8",
    "random",           "hmac_sha1_base64",
};
// The number of operations, 14, which bounds the index taken from the first byte.
constexpr size_t kOperationCount = sizeof kOperations / sizeof kOperations[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> values(5);
  size_t field = 0;
  for (size_t i = 1; i < size; ++i) {
    // Only the first four NUL bytes start a new value; any later NUL is kept as a byte of the
    // fifth value. For example, "a\0b" gives "a" and "b".
    if (data[i] == 0 && field + 1 < values.size()) {
      ++field;
    } else {
      values[field].push_back(static_cast<char>(data[i]));
    }
  }
  // Selects one of three encodings, 0 to 2, with the rest of the first byte choosing the
  // operation.
  CFuzzHost host(data[0] % 3);
  CVarTag tag(host);
  // Defines the array "arr" for implode, with its size taken from the position value and its
  // element 1 from the source value.
  host.GetVariables().SetString("arr.size", values[3]);
  host.GetVariables().SetString("arr.1", values[0]);
  // For example, a first byte of 7 gives encoding 1 and operation 7/3 % 14 = 2, which is "substr".
  // Its 0x80 bit is clear, so mode is "0".
  const std::string system = kOperations[(data[0] / 3) % kOperationCount];
  // Each parameter takes one of the five values, with several parameters sharing the same value,
  // so any operation finds its inputs whatever it reads.
  CScriptBlock::Parameters parameters{
      {"name", "r"},           {"system", system},       {"source", values[0]},
      {"string", values[1]},   {"delimiter", values[1]}, {"escape", values[2]},
      {"position", values[3]}, {"length", values[4]},    {"mode", data[0] & 0x80 ? "1" : "0"},
      {"to", values[2]},       {"from", values[1]},      {"min", values[3]},
      {"max", values[4]},      {"message", values[0]},   {"key", values[1]},
  };
  // implode takes the name of an array as its source, so the source is pointed at "arr".
  if (system == "implode") parameters.insert_or_assign("source", "arr");
  tag.Execute(CScriptBlock("var", std::move(parameters), 1));
  return 0;
}
