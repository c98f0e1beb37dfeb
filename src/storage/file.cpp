/*
 * CFile reads a file through a stdio stream opened with the object's name encoding, which it takes
 * from the process default when constructed. CopyStateTo copies the stream handle, so a clone
 * reads through the same stream. Reads under 16 KiB go through fread; larger ones use pread at the
 * stream's position and then seek the stream past them. Positions and sizes are 64-bit inside and
 * clamped to int32 for Tell and GetSize.
 */
#include "storage/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "storage/encoding.h"
#include "storage/system_path.h"

namespace velmora {
namespace {

struct StreamCloser {
  void operator()(std::FILE* stream) const {
    if (stream) std::fclose(stream);
  }
};

// Reads of at least this many bytes bypass the stdio buffer.
constexpr int32_t kDirectReadBytes = 16 * 1024;

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

CFile::CFile() : m_encoding(GetDefaultNameEncoding()) {}

CFile::~CFile() = default;

// Always builds a plain CFile; without copy_state it is unopened and keeps the default encoding.
std::unique_ptr<CFile> CFile::Clone(bool copy_state) const {
  auto copy = std::make_unique<CFile>();
  if (copy_state) CopyStateTo(*copy);
  return copy;
}

void CFile::CopyStateTo(CFile& target) const {
  target.m_encoding = m_encoding;
  target.m_stream = m_stream;
  target.m_name = m_name;
}

int32_t CFile::GetEncoding() const { return m_encoding; }

void CFile::SetEncoding(int32_t code) { m_encoding = code; }

bool CFile::Open(std::string_view name) { return OpenPlain(name); }

bool CFile::OpenPlain(std::string_view name) {
  if (m_stream) CFile::Close();
  std::FILE* stream = OpenSystemFileForReading(name, m_encoding);
  // The result is inverted: true means the file could not be opened, false means success.
  if (!stream) return true;
  m_stream = Stream(stream, StreamCloser());
  m_name = std::string(name);
  return false;
}

int32_t CFile::Read(void* buffer, int32_t count) {
  if (!m_stream || count <= 0) return 0;
  // A 16383-byte read goes through fread; 16384 bytes or more go through pread.
  if (count < kDirectReadBytes) {
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_stream.get()));
  }
  // A large read goes straight to the file at the stream's position, then
  // moves the stream past it: stdio would split a read that starts off a
  // block boundary into two system calls.
  const int64_t position = PhysicalTell();
  // When the position cannot be read, nothing is read and 0 is returned.
  if (position < 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = pread(fileno(m_stream.get()), bytes + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(position + done));
    // An interrupted call is retried; end of file or another error stops the loop, returning the
    // bytes read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // Puts the stream after the bytes read, so the next fread or Tell continues from there.
  fseeko(m_stream.get(), static_cast<off_t>(position + done), SEEK_SET);
  return static_cast<int32_t>(done);
}

int32_t CFile::Seek(int32_t offset, int32_t origin) {
  if (!m_stream) return -1;
  int whence = SEEK_SET;
  if (origin == kSeekFromCurrent) whence = SEEK_CUR;
  if (origin == kSeekFromEnd) whence = SEEK_END;
  errno = 0;
  // Returns 0 on success, else the errno value, or -1 when errno was not set.
  if (fseeko(m_stream.get(), offset, whence) != 0) return errno != 0 ? errno : -1;
  return 0;
}

int32_t CFile::Tell() {
  if (!m_stream) return -1;
  // A position of 3,000,000,000 comes back as 2,147,483,647; -1 passes through unchanged.
  return ClampToInt32(PhysicalTell());
}

int32_t CFile::GetSize() {
  if (!m_stream) return -1;
  return ClampToInt32(PhysicalSize());
}

int32_t CFile::Close() {
  if (!m_stream) return -1;
  m_stream.reset();
  m_name.clear();
  return 0;
}

const std::string& CFile::GetName() const { return m_name; }

int64_t CFile::PhysicalTell() const {
  if (!m_stream) return -1;
  return static_cast<int64_t>(ftello(m_stream.get()));
}

int64_t CFile::PhysicalSize() const {
  if (!m_stream) return -1;
  struct stat info {};
  // fstat on the descriptor gives the file's current size, whatever the stream position.
  if (fstat(fileno(m_stream.get()), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

int32_t CFile::PhysicalSeek(int64_t position) {
  if (!m_stream) return -1;
  // A negative position is refused with EINVAL without moving the stream.
  if (position < 0) return EINVAL;
  if (fseeko(m_stream.get(), static_cast<off_t>(position), SEEK_SET) != 0) {
    return errno != 0 ? errno : -1;
  }
  return 0;
}

}  // namespace velmora
