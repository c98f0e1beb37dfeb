/*
 * Reads and writes the precompiled script format. Reading walks the records through a reader that
 * checks each length against the bytes left and hands out views into the input, so strings are
 * copied only when a block or label takes them. Blocks and their parameters are made in one
 * CScriptBlockArena, and any failure cuts the list back and clears the labels. Writing sorts the
 * labels by block index and interleaves them with the blocks.
 */
#include "script/precompiled_script.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <utility>

#include "script/script_block_arena.h"

namespace velmora {
namespace {

constexpr int32_t kHeaderSize = 5;
constexpr int32_t kBlockRecord = 0;
constexpr int32_t kLabelRecord = 1;

// Reads little-endian records from a byte range; every length is checked
// against the bytes left before anything is taken or allocated. Reads the
// bytes in place, so a script file is never copied whole.
class CRecordReader {
 public:
  CRecordReader(std::string_view bytes, size_t position) : m_bytes(bytes), m_position(position) {}

  bool ReadInt(int32_t& value, const char* what) {
    if (Left() < 4) return Fail(what);
    uint32_t bits = 0;
    std::memcpy(&bits, m_bytes.data() + m_position, 4);
    if constexpr (std::endian::native == std::endian::big) {
      // The file is little-endian, so the bytes are swapped only on a big-endian host.
      bits = (bits >> 24) | ((bits >> 8) & 0xFF00) | ((bits << 8) & 0xFF0000) | (bits << 24);
    }
    value = static_cast<int32_t>(bits);
    m_position += 4;
    return true;
  }

  // The string is a view of the file's bytes.
  bool ReadString(std::string_view& out, const char* what) {
    int32_t length = 0;
    if (!ReadInt(length, what)) return false;
    // The length must leave one byte for the closing zero: length 3 needs at least 4 bytes left,
    // so a length equal to the bytes left fails.
    if (length < 0 || static_cast<size_t>(length) >= Left()) return Fail(what);
    const char* bytes = m_bytes.data() + m_position;
    // Taken up to the first zero byte, which the length promises at its end;
    // most strings are short enough that a plain loop beats a library call.
    size_t taken = 0;
    if (length <= 32) {
      while (taken < static_cast<size_t>(length) && bytes[taken] != '\0') ++taken;
    } else {
      const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
      taken = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes)
                   : static_cast<size_t>(length);
    }
    out = std::string_view(bytes, taken);
    // The position skips the full declared length plus the zero byte, however much of it was
    // taken.
    m_position += static_cast<size_t>(length) + 1;
    return true;
  }

  size_t Left() const { return m_bytes.size() - m_position; }
  const std::string& GetError() const { return m_error; }

 private:
  bool Fail(const char* what) {
    m_error = std::string("precompiled script: ") + what + " runs past the end of the file";
    return false;
  }

  std::string_view m_bytes;
  size_t m_position;
  std::string m_error;
};

void AppendInt(std::string& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                         static_cast<char>((bits >> 16) & 0xFF),
                         static_cast<char>((bits >> 24) & 0xFF)};
  out.append(bytes, 4);
}

void AppendString(std::string& out, std::string_view text) {
  AppendInt(out, static_cast<int32_t>(text.size()));
  out.append(text);
  out.push_back('\0');
}

}  // namespace

bool IsPrecompiledScript(std::string_view bytes) {
  return bytes.size() >= kHeaderSize && bytes.substr(0, 3) == "KRP" && bytes[4] == '\0';
}

bool ReadPrecompiledScript(const MemoryPtr& memory, ScriptBlockList& blocks, LabelTable& labels,
                           std::string& error) {
  const std::string_view bytes(memory ? reinterpret_cast<const char*>(memory->GetData()) : "",
                               memory ? static_cast<size_t>(memory->GetLength()) : 0);
  return ReadPrecompiledScript(bytes, blocks, labels, error);
}

bool ReadPrecompiledScript(std::string_view bytes, ScriptBlockList& blocks, LabelTable& labels,
                           std::string& error) {
  if (!IsPrecompiledScript(bytes)) {
    error = "precompiled script: the header is missing";
    // True reports failure, as at every exit below but the last; nothing is appended here and
    // blocks and labels stay as they were.
    return true;
  }
  CRecordReader reader(bytes, kHeaderSize);
  // Blocks already in the list are kept, and on failure the list is cut back to this size.
  const size_t first_block = blocks.size();
  auto fail = [&](std::string message) {
    blocks.resize(first_block);
    labels.clear();
    error = std::move(message);
    return true;
  };
  int32_t count = 0;
  if (!reader.ReadInt(count, "the record count")) return fail(reader.GetError());
  // The blocks take about three and a half times their precompiled form.
  CScriptBlockArena arena(bytes.size() / 2 * 7);
  // An empty list or label table is replaced by one that allocates from this script's arena; a
  // list that already holds blocks keeps its allocator.
  if (blocks.empty()) blocks = ScriptBlockList(TArenaAllocator<ScriptBlockPtr>(arena.GetArena()));
  if (labels.empty()) labels = CLabelTable(arena.GetArena());
  // A record takes at least 9 bytes; never reserve what the file cannot hold.
  const size_t expected = count > 0 ? std::min<size_t>(count, bytes.size() / 9) : 0;
  blocks.reserve(first_block + expected);
  std::string_view name;
  for (int32_t record = 0; record < count; ++record) {
    int32_t type = 0;
    if (!reader.ReadInt(type, "a record type") || !reader.ReadString(name, "a record name")) {
      return fail(reader.GetError());
    }
    if (type == kLabelRecord) {
      // A label points at the index the next block of this script will take, counted from
      // first_block rather than from the start of the list.
      labels.insert_or_assign(name, static_cast<int32_t>(blocks.size() - first_block));
      continue;
    }
    if (type != kBlockRecord) {
      return fail("precompiled script: unknown record type " + std::to_string(type));
    }
    int32_t line = 0;
    int32_t parameter_count = 0;
    if (!reader.ReadInt(line, "a block line") ||
        !reader.ReadInt(parameter_count, "a parameter count")) {
      return fail(reader.GetError());
    }
    // A parameter takes at least 10 bytes of the file.
    CScriptBlock::Parameters parameters = arena.NewParameters(
        parameter_count > 0
            ? std::min<size_t>(static_cast<size_t>(parameter_count), reader.Left() / 10)
            : 0);
    // Two empty strings take 5 + 5 bytes, so with 95 bytes left at most 9 pairs are borrowed; more
    // pairs make insert_or_assign move the map to the heap.
    for (int32_t i = 0; i < parameter_count; ++i) {
      std::string_view key;
      std::string_view value;
      if (!reader.ReadString(key, "a parameter name") ||
          !reader.ReadString(value, "a parameter value")) {
        return fail(reader.GetError());
      }
      parameters.insert_or_assign(key, value);
    }
    // MakeWith adopts the map together with its borrowed storage, so the parameters stay in the
    // arena.
    blocks.push_back(arena.MakeWith(std::string(name), std::move(parameters), line));
  }
  return false;
}

std::string WritePrecompiledScript(const ScriptBlockList& blocks, const LabelTable& labels) {
  // Labels in block order; a label past the last block comes at the end.
  std::vector<std::pair<int32_t, const std::string*>> ordered;
  ordered.reserve(labels.size());
  for (const auto& [name, index] : labels) ordered.emplace_back(index, &name);
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    // Ties on the index are broken by name, so labels at one block come out in byte order of their
    // names.
    return std::tie(a.first, *a.second) < std::tie(b.first, *b.second);
  });
  std::string out("KRP\0\0", kHeaderSize);
  AppendInt(out, static_cast<int32_t>(blocks.size() + labels.size()));
  auto label = ordered.begin();
  // The loop runs one step past the last block so that labels with an index at or past the end are
  // written after every block.
  for (size_t i = 0; i <= blocks.size(); ++i) {
    for (;
         label != ordered.end() && (label->first <= static_cast<int32_t>(i) || i == blocks.size());
         ++label) {
      AppendInt(out, kLabelRecord);
      AppendString(out, *label->second);
    }
    if (i == blocks.size()) break;
    const CScriptBlock& block = *blocks[i];
    AppendInt(out, kBlockRecord);
    AppendString(out, block.GetName());
    AppendInt(out, block.GetLine());
    AppendInt(out, static_cast<int32_t>(block.GetParameters().size()));
    // The parameters are written in map order, so the reader's insert_or_assign appends each pair
    // without searching.
    for (const auto& [key, value] : block.GetParameters()) {
      AppendString(out, key);
      AppendString(out, value);
    }
  }
  return out;
}

}  // namespace velmora
