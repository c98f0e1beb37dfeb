#pragma once
// CRenderedFontFile: one glyph image of a pre-rendered font (".rft") read as
// if it were a file of its own. An .rft file holds, after a four-byte magic
// ("rft0" to "rft3"), a dense index of (offset, size) records, one per
// character code of the version's code ranges, then the glyph images. In
// version "rft3" the entry of code 0 is an ini text with section "FONT"
// (CHARSET, line metrics, COLOR_32).
//
// Every index record and entry window is checked against the file's length:
// a file that lies about them fails to open, it is never read out of bounds.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "storage/file.h"

namespace velmora {

class CFileFactory;

// One range of character codes with a record each, inclusive.
struct CRftCodeRange {
  uint16_t start;
  uint16_t end;
};

enum class ERftLayout { kRft0, kRft1, kRft3ShiftJis, kRft3Utf8 };

// The code ranges of a layout, in index order.
std::span<const CRftCodeRange> GetRftCodeRanges(ERftLayout layout);
// The index record number of `code`, or -1 when no range holds it.
int64_t FindRftRecord(ERftLayout layout, uint16_t code);

class CRenderedFontFile : public CFile {
 public:
  explicit CRenderedFontFile(std::shared_ptr<CFileFactory> files);
  ~CRenderedFontFile() override;

  std::unique_ptr<CFile> Clone(bool copy_state) const override;
  // Entries open only through OpenEntry: this always fails.
  bool Open(std::string_view name) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override;
  int32_t GetSize() override;
  int32_t Close() override;
  const std::string& GetName() const override;

  // Opens the entry of `code` in the .rft file `fileName` (or fileName +
  // ".rft"); true on failure.
  virtual bool OpenEntry(std::string_view fileName, uint16_t code);
  // 0 for "rft0", 1 for "rft1" and "rft2", 3 for "rft3".
  virtual int32_t GetVersion() const;
  virtual bool IsColor32() const;

  bool IsEntryOpen() const { return m_inner != nullptr; }

  // Forgets the process-wide record of which "rft3" files are UTF-8 (tests).
  static void ClearEncodingTable();

 private:
  bool ReadAt(int64_t position, void* buffer, int32_t count);
  bool ReadRecord(int64_t record, uint32_t& offset, uint32_t& size);
  // Whether the "rft3" file is UTF-8, from its header entry; nothing when
  // the header cannot be read.
  bool IsUtf8Rft3(std::string_view fileName, bool& utf8);

  std::shared_ptr<CFileFactory> m_files;
  std::shared_ptr<CFile> m_inner;
  int64_t m_fileSize = 0;
  uint32_t m_entryOffset = 0;
  uint32_t m_entrySize = 0;
  int32_t m_version = 0;
  bool m_color32 = false;
};

}  // namespace velmora
