#pragma once
// CScriptBlock: one executable unit of a scenario: a tag with its parameters,
// a run of text ("print"), a click wait ("@") or a jump made by the parser.
// It holds byte strings in the script encoding and knows nothing of how it
// is executed. The reading helpers below are the conventions every tag
// handler follows.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/serializable.h"
#include "script/label_table.h"
#include "script/parameter_map.h"
#include "storage/memory_arena.h"

namespace velmora {

class CScriptBlock : public ISerializable {
 public:
  // Parameter names in ascending byte order, each at most once.
  using Parameters = CParameterMap;

  CScriptBlock() = default;
  explicit CScriptBlock(std::string name);
  CScriptBlock(std::string name, int32_t line);
  CScriptBlock(std::string name, std::string key, std::string value, int32_t line);
  CScriptBlock(std::string name, Parameters parameters, int32_t line);
  CScriptBlock(const CScriptBlock& other);
  CScriptBlock& operator=(const CScriptBlock& other);
  CScriptBlock(CScriptBlock&&) noexcept = default;
  CScriptBlock& operator=(CScriptBlock&&) noexcept = default;
  ~CScriptBlock() override = default;

  // The line (key 2), the name (key 3) and the parameters; not the source.
  void Serialize(CSerializer& serializer) const override;
  // Reads the same fields. A block of the older layout (kind 0 under key 1)
  // kept its text as the name and becomes a "print" block.
  void Deserialize(CSerializer& serializer) override;

  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  // 1-based script line; 0 for parser jumps; negative for blocks built by Lua.
  int32_t GetLine() const { return m_line; }
  void SetLine(int32_t line) { m_line = line; }
  // The Lua chunk that built the block (debug mode only); used in messages.
  const std::string& GetSource() const;
  void SetSource(std::string source);

  const Parameters& GetParameters() const { return m_parameters; }
  Parameters& GetParameters() { return m_parameters; }
  void SetParameters(Parameters parameters) { m_parameters = std::move(parameters); }

  // Present when the map holds the name, even with an empty value.
  bool Has(std::string_view key) const;
  // The value as stored; empty when absent.
  const std::string& GetString(std::string_view key) const;
  void SetString(std::string_view key, std::string value);
  void Erase(std::string_view key);
  // The C library's decimal reading: leading white space, a sign, digits;
  // 0 when no digit converts ("12px" is 12, "abc" 0). Saturates at the
  // 32-bit limits.
  int32_t GetInt(std::string_view key) const;
  // The same, or `fallback` when the parameter is absent.
  int32_t GetInt(std::string_view key, int32_t fallback) const;
  // The C library's floating-point reading (0.0 when nothing converts).
  double GetReal(std::string_view key) const;
  // An integer that is not 0; "true" and "false" both read as false.
  bool GetBool(std::string_view key) const;
  bool GetBool(std::string_view key, bool fallback) const;

  // [name key="value" ...] in map order, values not escaped.
  std::string ToString() const;
  // name,key,value,... in map order; a "," in a value (outside multi-byte
  // characters of `encoding`) is written as "\,".
  std::string ToCommaString(int32_t encoding) const;

  // All fields equal (the source included).
  bool operator==(const CScriptBlock& other) const;

 private:
  std::string m_name;
  Parameters m_parameters;
  int32_t m_line = 0;
  // Rarely set (Lua blocks in debug mode), so held apart: a parsed script
  // holds hundreds of thousands of blocks.
  std::unique_ptr<std::string> m_source;
};

using ScriptBlockPtr = std::shared_ptr<CScriptBlock>;
// A parsed script's list sits in the script's memory (moving it keeps it
// there); a list made elsewhere uses the heap.
using ScriptBlockList = std::vector<ScriptBlockPtr, TArenaAllocator<ScriptBlockPtr>>;
// Label name to the index of the block that follows the label.
using LabelTable = CLabelTable;

// The C library's decimal reading of a parameter value, saturated to 32 bits.
int32_t ParseScriptInt(const std::string& value);

// Names and parameters the parser gives a meaning.
inline constexpr std::string_view kPrintTag = "print";
inline constexpr std::string_view kClickWaitTag = "@";
// The internal jump; no script can type a name that begins with byte 0x0B.
inline constexpr std::string_view kJumpTag = "\vgoto";
// The jump target of a jump, the false branch of if/elseif, the exit of loop.
inline constexpr std::string_view kIndexParameter = "\vindex";
inline constexpr std::string_view kDataParameter = "data";
inline constexpr std::string_view kScriptParameter = "script";

}  // namespace velmora
