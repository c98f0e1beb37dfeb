#pragma once
// CVarTag: the handler of the scenario tag `var`. With "data" it assigns
// name = data; otherwise "system" names one operation of its library (arrays,
// random numbers, string functions, encodings, HMAC, dates, files, and
// queries of the screen, message layers, backlog, layers, sound and fonts),
// whose result goes to the variable named by "name". Results are written with
// SetInt/SetString of the engine's store, so they land in the global map and
// never in a local frame. An array A is A.0, A.1, ... with the count A.size; a
// record R is R.field. An unknown or missing "system" does nothing; only
// substr and convert_encoding report errors, every other operation writes
// its result or nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CScriptBlock;
class CVelmoraVariables;
class IVarTagHost;
struct CLayerInfo;
struct CSoundInfo;

class CVarTag final {
 public:
  // implode reads at most this many elements, whatever the array's .size
  // claims.
  static constexpr int32_t kMaxImplodeCount = 1 << 20;
  // file_crc reads files in chunks of this size.
  static constexpr int32_t kCrcChunkSize = 1 << 20;

  explicit CVarTag(IVarTagHost& host);
  CVarTag(const CVarTag&) = delete;
  CVarTag& operator=(const CVarTag&) = delete;

  void Execute(const CScriptBlock& block);

  // Whether `system` names an operation.
  static bool IsOperation(std::string_view system);

 private:
  using Operation = void (CVarTag::*)(const CScriptBlock& block, const std::string& name);
  // The operation named by `system`, or null.
  static Operation FindOperation(std::string_view system);

  // A flag parameter: present with any value other than "0".
  static bool IsFlagOn(const CScriptBlock& block, std::string_view key);
  CVelmoraVariables& Variables();
  // name.0 ... name.(n-1) and name.size = n.
  void WriteArray(const std::string& name, const std::vector<std::string>& items);
  // name.left ... name.visible of one layer.
  void WriteLayerRecord(const std::string& name, const CLayerInfo& layer);
  // name.playing, name.gain, name.pan.
  void WriteSoundRecord(const std::string& name, const CSoundInfo& sound);

  // Variables, arrays and strings (var_tag.cpp).
  void VarExist(const CScriptBlock& block, const std::string& name);
  void Delete(const CScriptBlock& block, const std::string& name);
  void Array(const CScriptBlock& block, const std::string& name);
  void Random(const CScriptBlock& block, const std::string& name);
  void Length(const CScriptBlock& block, const std::string& name);
  void Find(const CScriptBlock& block, const std::string& name);
  void Substr(const CScriptBlock& block, const std::string& name);
  void Implode(const CScriptBlock& block, const std::string& name);
  void Explode(const CScriptBlock& block, const std::string& name);

  // Conversions and encodings (var_tag_coding.cpp).
  void ConvertEncoding(const CScriptBlock& block, const std::string& name);
  void ToUtf8(const CScriptBlock& block, const std::string& name);
  void ToSjis(const CScriptBlock& block, const std::string& name);
  void CharacterReferenceToUtf8(const CScriptBlock& block, const std::string& name);
  void UrlEncode(const CScriptBlock& block, const std::string& name);
  void UrlDecode(const CScriptBlock& block, const std::string& name);
  void Base64Encode(const CScriptBlock& block, const std::string& name);
  void HmacSha1Base64(const CScriptBlock& block, const std::string& name);

  // Time, files and the program (var_tag_files.cpp).
  void Date(const CScriptBlock& block, const std::string& name);
  void UnixTime(const CScriptBlock& block, const std::string& name);
  void FileExists(const CScriptBlock& block, const std::string& name);
  void FileUpdateTime(const CScriptBlock& block, const std::string& name);
  void FileCrc(const CScriptBlock& block, const std::string& name);
  void GetExeParameter(const CScriptBlock& block, const std::string& name);

  // Queries of the engine's subsystems (var_tag_queries.cpp).
  void Os(const CScriptBlock& block, const std::string& name);
  void ScreenWidth(const CScriptBlock& block, const std::string& name);
  void ScreenHeight(const CScriptBlock& block, const std::string& name);
  void Fullscreen(const CScriptBlock& block, const std::string& name);
  void Minimize(const CScriptBlock& block, const std::string& name);
  void MessageLayerWidth(const CScriptBlock& block, const std::string& name);
  void MessageLayerHeight(const CScriptBlock& block, const std::string& name);
  void MessageLayerLineWidth(const CScriptBlock& block, const std::string& name);
  void GetMessageTags(const CScriptBlock& block, const std::string& name);
  void GetBacklogSize(const CScriptBlock& block, const std::string& name);
  void GetBacklogTags(const CScriptBlock& block, const std::string& name);
  void GetLayerInfo(const CScriptBlock& block, const std::string& name);
  void GetSoundInfo(const CScriptBlock& block, const std::string& name);
  void GetFont(const CScriptBlock& block, const std::string& name);

  IVarTagHost& m_host;
};

// A layout or property value as an integer: truncated toward zero, NaN as 0,
// clamped to the 32-bit range.
int32_t TruncateToInt(double value);

}  // namespace velmora
