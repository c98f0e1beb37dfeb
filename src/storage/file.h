#pragma once
// CFile: a read-only file of the local file system, opened by an engine name
// (backslashes, the object's name encoding). Relative names resolve against
// the game data folder (system_path.h). Operations on a closed handle never
// touch the operating system and answer 0 bytes read and -1 for position,
// size and close. Derived classes (packs) keep the virtual slot order.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr int32_t kSeekFromStart = 0;
inline constexpr int32_t kSeekFromCurrent = 1;
inline constexpr int32_t kSeekFromEnd = 2;

class CFile {
 public:
  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // A new closed object of the same class with the default name encoding;
  // with `copy_state` it takes this object's encoding, stream and name too
  // (the stream is shared and closed when its last holder lets go).
  virtual std::unique_ptr<CFile> Clone(bool copy_state) const;
  virtual int32_t GetEncoding() const;
  virtual void SetEncoding(int32_t code);
  // True on failure. Closes an open stream first.
  virtual bool Open(std::string_view name);
  virtual int32_t Read(void* buffer, int32_t count);
  // 0 on success, the stdio error value otherwise, -1 when closed.
  virtual int32_t Seek(int32_t offset, int32_t origin);
  virtual int32_t Tell();
  // The length in bytes (position unchanged), -1 when closed.
  virtual int32_t GetSize();
  // 0 on success, -1 when not open. Clears the name.
  virtual int32_t Close();
  virtual const std::string& GetName() const;

  bool IsOpen() const { return m_stream != nullptr; }

 protected:
  using Stream = std::shared_ptr<std::FILE>;

  // Copies encoding, stream and name into `target` (for Clone).
  void CopyStateTo(CFile& target) const;
  // Opens an engine name as a plain file without the virtual dispatch, so
  // that derived classes can open physical files.
  bool OpenPlain(std::string_view name);
  // The physical position and length of the open stream (-1 when closed).
  int64_t PhysicalTell() const;
  int64_t PhysicalSize() const;
  int32_t PhysicalSeek(int64_t position);

  int32_t m_encoding;
  Stream m_stream;
  std::string m_name;
};

}  // namespace velmora
