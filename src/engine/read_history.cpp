/*
 * Keeps, for each file name, one bit per script block, and a generation counter that goes up
 * whenever the whole map is emptied or replaced, so a caller holding a Marks reference from
 * GetMarks knows to look it up again. Mark and GetMarks add a file entry when none exists; IsRead
 * never does. Deserialize builds a separate map and installs it only after every entry has been
 * read, so a short or damaged stream leaves the old history and its generation untouched.
 */
#include "engine/read_history.h"

#include "storage/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyFiles = 1;
// A file entry holds at least its name's length and its mark count.
constexpr uint32_t kMinimumFileBytes = 8;
// More marks than any script has blocks: a damaged count is refused.
constexpr uint32_t kMaximumMarks = 1u << 26;

}  // namespace

CReadHistory::Marks& CReadHistory::GetMarks(std::string_view file) {
  auto it = m_files.find(file);
  // The std::less<> comparator lets a string_view be searched directly; a std::string is built
  // only when a new entry is inserted.
  if (it == m_files.end()) it = m_files.emplace(std::string(file), Marks{}).first;
  return it->second;
}

bool CReadHistory::IsRead(std::string_view file, int32_t index) const {
  const auto it = m_files.find(file);
  // A file with no entry reads as unread and is not added, which keeps this method const.
  return it != m_files.end() && IsMarked(it->second, index);
}

void CReadHistory::Mark(std::string_view file, int32_t index) {
  TestAndMark(GetMarks(file), index);
}

void CReadHistory::Clear() {
  m_files.clear();
  ++m_generation;
}

void CReadHistory::Serialize(CSerializer& serializer) const {
  serializer.WriteCount(kKeyFiles, static_cast<uint32_t>(m_files.size()));
  for (const auto& [file, marks] : m_files) {
    serializer.WriteString(0, file);
    serializer.WriteUInt32(0, static_cast<uint32_t>(marks.size()));
    // Packing example: 10 marks need (10 + 7) / 8 = 2 bytes, and mark 9 lands in byte 1, bit 1.
    std::vector<uint8_t> bytes((marks.size() + 7) / 8, 0);
    for (size_t i = 0; i < marks.size(); ++i) {
      if (marks[i]) bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (1u << (i % 8)));
    }
    serializer.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
}

void CReadHistory::Deserialize(CSerializer& serializer) {
  uint32_t count = 0;
  if (!serializer.ReadCount(kKeyFiles, count, kMinimumFileBytes)) return;
  std::map<std::string, Marks, std::less<>> files;
  for (uint32_t n = 0; n < count; ++n) {
    std::string file;
    uint32_t size = 0;
    if (!serializer.ReadString(0, file) || !serializer.ReadUInt32(0, size) ||
        size > kMaximumMarks || serializer.GetRemaining() < (size + 7) / 8) {
      // Returning here skips the final assignment, so the current history is kept as a whole.
      return;
    }
    std::vector<uint8_t> bytes((size + 7) / 8);
    if (!serializer.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()))) return;
    Marks marks(size);
    for (size_t i = 0; i < size; ++i) marks[i] = (bytes[i / 8] >> (i % 8)) & 1u;
    files.insert_or_assign(std::move(file), std::move(marks));
  }
  m_files = std::move(files);
  // Any Marks reference taken before loading now points into the discarded map; the new generation
  // signals this.
  ++m_generation;
}

}  // namespace velmora
