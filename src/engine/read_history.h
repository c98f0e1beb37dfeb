#pragma once
// CReadHistory: which blocks of which scripts the player has already seen.
// Each file keeps one bit per block, so the execution loop marks and tests a
// block without copying its file name or searching a set; the loop looks a
// file's marks up once when it enters the file and keeps the reference.
//
// Saved form (the global file): a count of files, then for each its name, its
// number of marks and the marks packed eight to a byte, lowest bit first.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "storage/serializable.h"

namespace velmora {

class CReadHistory final : public ISerializable {
 public:
  using Marks = std::vector<bool>;

  // The marks of a file, created empty. The reference stays valid until the
  // history is cleared or read (see GetGeneration).
  Marks& GetMarks(std::string_view file);
  bool IsRead(std::string_view file, int32_t index) const;
  void Mark(std::string_view file, int32_t index);
  // Tests and sets one mark; true when it was already set.
  static bool TestAndMark(Marks& marks, int32_t index) {
    if (index < 0) return false;
    const auto at = static_cast<size_t>(index);
    if (at >= marks.size()) marks.resize(at + 1);
    if (marks[at]) return true;
    marks[at] = true;
    return false;
  }
  static bool IsMarked(const Marks& marks, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < marks.size() &&
           marks[static_cast<size_t>(index)];
  }

  void Clear();
  // Changes whenever references from GetMarks become invalid.
  uint32_t GetGeneration() const { return m_generation; }

  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

 private:
  std::map<std::string, Marks, std::less<>> m_files;
  uint32_t m_generation = 0;
};

}  // namespace velmora
