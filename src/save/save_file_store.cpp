#include "save/save_file_store.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "layers/save_file_name.h"
#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/file_system.h"

namespace velmora {
namespace {

// A save file is at least the magic, the type and the version.
constexpr int32_t kShortestFile = 8;

bool Exists(const std::string& path) {
  CFile file;
  file.SetEncoding(kEncodingUtf8);
  return !file.Open(path);
}

}  // namespace

CSaveFileStore::CSaveFileStore(const std::string& folder, int32_t encoding, Reporter reporter)
    : m_folder(NameOnDisk(folder, encoding)), m_encoding(encoding), m_reporter(std::move(reporter)) {
  if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

std::string CSaveFileStore::PathOf(const std::string& name) const {
  // Without a save folder there is nowhere to keep files (never the
  // current folder).
  if (m_folder.empty()) return {};
  const std::string utf8 = SaveFolderPath(name, m_encoding);
  if (utf8.empty()) return {};
  return m_folder + utf8;
}

bool CSaveFileStore::Write(const std::string& name, char type, const CMemory& body) {
  if (m_read_only) return false;
  const std::string path = PathOf(name);
  if (path.empty()) return false;
  MemoryPtr file;
  std::string error;
  if (EncodeSaveFile(type, body, file, error)) {
    m_reporter(1, "セーブデータを作成できませんでした file:" + path + " (" + error + ")");
    return false;
  }
  if (WriteFileDurably(path, file->GetData(), static_cast<size_t>(file->GetLength()),
                       kEncodingUtf8, true)) {
    m_reporter(1, "セーブデータを書き込めませんでした file:" + path);
    return false;
  }
  RemoveLeftovers(path);
  return true;
}

void CSaveFileStore::RemoveLeftovers(const std::string& path) {
  // A write cut short by a crash leaves its temporary file (NAME.tmp...)
  // behind; the next whole write of NAME clears them away.
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + ".tmp";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

CSaveFileStore::EAttempt CSaveFileStore::TryRead(const std::string& path,
                                                 SaveFileContents& contents, const Check& check,
                                                 std::string& error) const {
  CFile file;
  file.SetEncoding(kEncodingUtf8);
  if (file.Open(path)) return EAttempt::kMissing;
  const int32_t size = file.GetSize();
  if (size < kShortestFile) return EAttempt::kMissing;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file.Read(bytes.data(), size) != size) {
    error = "read error";
    return EAttempt::kDamaged;
  }
  file.Close();
  SaveFileContents decoded;
  if (DecodeSaveFile(bytes.data(), bytes.size(), decoded, error)) return EAttempt::kDamaged;
  if (check && !check(decoded)) {
    error = "bad record";
    return EAttempt::kDamaged;
  }
  contents = std::move(decoded);
  return EAttempt::kGood;
}

CSaveFileStore::EResult CSaveFileStore::Read(const std::string& name, SaveFileContents& contents,
                                             const Check& check) {
  const std::string path = PathOf(name);
  if (path.empty()) return EResult::kMissing;
  std::string error;
  const EAttempt first = TryRead(path, contents, check, error);
  if (first == EAttempt::kGood) return EResult::kRead;
  const std::string backup = path + ".bak";
  if (first == EAttempt::kMissing) {
    // A file that vanished between the backup and the rename never happens
    // with our writer; a backup alone is still somebody's save.
    if (!Exists(backup)) return EResult::kMissing;
  } else {
    m_reporter(1, "セーブデータが壊れています file:" + path + " (" + error + ")");
  }
  std::string backup_error;
  if (TryRead(backup, contents, check, backup_error) != EAttempt::kGood) {
    if (first == EAttempt::kMissing) return EResult::kMissing;
    return EResult::kDamaged;
  }
  m_reporter(2, "バックアップからセーブデータを復元しました file:" + backup);
  if (!m_read_only) {
    // The damaged file is kept for inspection; the backup becomes the file
    // again (a copy, so that the backup stays a backup).
    if (first == EAttempt::kDamaged) std::rename(path.c_str(), (path + ".damaged").c_str());
    CFile source;
    source.SetEncoding(kEncodingUtf8);
    if (!source.Open(backup)) {
      const int32_t size = source.GetSize();
      std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
      if (size > 0 && source.Read(bytes.data(), size) == size) {
        WriteFileDurably(path, bytes.data(), bytes.size(), kEncodingUtf8, false);
      }
    }
  }
  return EResult::kFromBackup;
}

}  // namespace velmora
