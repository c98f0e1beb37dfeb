#include "storage/pack_file.h"

#include <algorithm>
#include <cstdio>

#include "storage/encoding.h"
#include "storage/pack_archive.h"
#include "storage/pack_index.h"
#include "storage/pack_messages.h"

namespace velmora {
namespace {

// The components of a normalised name, split at the backslashes that are
// separators (a two-byte character's trail byte 0x5C is not one).
std::vector<std::string> SplitName(const std::string& name, int32_t encoding) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead == '\\') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
    i += static_cast<size_t>(std::max(1, CharacterLength(encoding, lead)));
  }
  parts.push_back(name.substr(start));
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts, size_t begin, size_t end) {
  std::string joined;
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) joined += '\\';
    joined += parts[i];
  }
  return joined;
}

// Hands out the messages of the packs refused during one open or listing;
// declared before the archive lock's guard, so it runs after its release.
struct CDeliverPackMessages {
  CDeliverPackMessages() = default;
  CDeliverPackMessages(const CDeliverPackMessages&) = delete;
  CDeliverPackMessages& operator=(const CDeliverPackMessages&) = delete;
  ~CDeliverPackMessages() { DeliverPackMessages(); }
};

}  // namespace

void CPackFile::CFileInfo::Serialize(CSerializer& serializer) const {
  serializer.WriteString(1, m_path);
  serializer.WriteInt32(2, m_offset);
  serializer.WriteInt32(3, m_size);
}

void CPackFile::CFileInfo::Deserialize(CSerializer& serializer) {
  serializer.ReadString(1, m_path);
  serializer.ReadInt32(2, m_offset);
  serializer.ReadInt32(3, m_size);
}

std::unique_ptr<CFile> CPackFile::Clone(bool copy_state) const {
  auto copy = std::make_unique<CPackFile>();
  if (copy_state) CopyPackStateTo(*copy);
  return copy;
}

void CPackFile::CopyPackStateTo(CPackFile& target) const {
  CopyStateTo(target);
  target.m_entry = m_entry;
  target.m_pack = m_pack;
  target.m_raw_read = m_raw_read;
}

bool CPackFile::Open(std::string_view requested) {
  if (IsOpen()) Close();
  // Normalisation: slashes become backslashes; letter case stays.
  std::string name(requested);
  std::replace(name.begin(), name.end(), '/', '\\');

  // A loose file wins over every pack entry of the same name.
  if (!OpenPlain(name)) {
    m_entry = CFileInfo(std::string(), 0, static_cast<int32_t>(CFile::GetSize()));
    m_pack.reset();
    return false;
  }

  CPackArchive& archive = CPackArchive::Get();
  const CDeliverPackMessages deliver;  // after the lock below is released
  std::lock_guard lock(archive.m_lock);
  if (!archive.m_root_pack_path.empty()) {
    PackFileInfoPtr root = GetPackIndex(archive.m_root_pack_path);
    if (!root) {
      archive.m_root_pack_path.clear();  // never tried again
    } else if (auto it = root->m_entries.find(name); it != root->m_entries.end()) {
      return OpenEntry(name, it->second, root);
    }
  }
  return OpenFromDirectoryPacks(name);
}

bool CPackFile::OpenFromDirectoryPacks(const std::string& name) {
  CPackArchive& archive = CPackArchive::Get();
  const std::vector<std::string> parts = SplitName(name, m_encoding);
  if (parts.size() < 2) return true;
  if (archive.m_missing_names.contains(name)) return true;

  // First the packs already loaded, then loading them.
  for (const bool load : {false, true}) {
    for (size_t k = 1; k <= parts.size(); ++k) {
      const std::string prefix = JoinParts(parts, 0, k);
      PackFileInfoPtr pack;
      for (const std::string& path : {prefix, prefix + ".pfs"}) {
        if (load) {
          pack = LoadPackIndex(path, false);
        } else if (auto it = archive.m_pack_cache.find(path); it != archive.m_pack_cache.end()) {
          pack = it->second;
        }
        if (pack) break;
      }
      if (!pack) continue;
      const std::string rest = JoinParts(parts, k, parts.size());
      if (auto it = pack->m_entries.find(rest); it != pack->m_entries.end()) {
        return OpenEntry(name, it->second, pack);
      }
    }
  }
  archive.m_missing_names.insert(name);
  return true;
}

bool CPackFile::OpenEntry(const std::string& name, const CFileInfo& info,
                          const PackFileInfoPtr& index) {
  // The index of the file that holds the entry (a patch pack has its own
  // scrambling and key).
  PackFileInfoPtr holder = index;
  CPackArchive& archive = CPackArchive::Get();
  if (auto it = archive.m_pack_cache.find(info.m_path); it != archive.m_pack_cache.end()) {
    holder = it->second;
  }
  const CFileInfo entry = info;  // `info` lives in an index that may be released below
  if (OpenPlain(entry.m_path)) return true;
  m_entry = entry;
  m_pack = std::move(holder);
  m_name = name;
  if (PhysicalSeek(m_entry.m_offset) != 0) {
    Close();
    return true;
  }
  return false;
}

int32_t CPackFile::Read(void* buffer, int32_t count) {
  if (!IsOpen() || count <= 0) return 0;
  const int32_t position = Tell();
  if (position < 0 || position >= m_entry.m_size) return 0;
  const int32_t wanted = std::min(count, m_entry.m_size - position);
  const int32_t read = CFile::Read(buffer, wanted);
  if (read > 0 && m_pack && m_pack->m_encrypted && !m_raw_read) {
    ApplyPackKey(static_cast<uint8_t*>(buffer), static_cast<size_t>(read), m_pack->m_key,
                 static_cast<uint64_t>(position));
  }
  return read;
}

int32_t CPackFile::Seek(int32_t offset, int32_t origin) {
  if (!IsOpen()) return -1;
  const int64_t start = m_entry.m_offset;
  const int64_t end = start + m_entry.m_size;
  int64_t target = start + offset;
  if (origin == kSeekFromCurrent) {
    target = PhysicalTell() + offset;
    if (target < start || target > end) return 0;  // not moved
  } else if (origin == kSeekFromEnd) {
    target = end + offset;
  }
  return PhysicalSeek(target);
}

int32_t CPackFile::Tell() {
  if (!IsOpen()) return -1;
  const int64_t position = PhysicalTell() - m_entry.m_offset;
  if (position < 0 || position > m_entry.m_size) return -1;
  return static_cast<int32_t>(position);
}

int32_t CPackFile::GetSize() {
  if (!IsOpen()) return -1;
  return m_entry.m_size;
}

int32_t CPackFile::Close() {
  const int32_t result = CFile::Close();
  m_entry = CFileInfo();
  m_pack.reset();
  return result;
}

std::string CPackFile::GetPackPath() const { return m_pack ? m_pack->m_path : std::string(); }

bool CPackFile::ListEntries(std::string_view pack_path, std::vector<std::string>& names) {
  CPackArchive& archive = CPackArchive::Get();
  const CDeliverPackMessages deliver;  // after the lock below is released
  std::lock_guard lock(archive.m_lock);
  PackFileInfoPtr pack = GetPackIndex(pack_path);
  if (!pack) return true;
  names.clear();
  names.reserve(pack->m_entries.size());
  for (const auto& entry : pack->m_entries) names.push_back(entry.first);
  return false;
}

void CPackFile::SetRawRead(bool raw) { m_raw_read = raw; }

CPackFile::PackFileInfoPtr CPackFile::LoadPackIndex(std::string_view pack_path, bool is_patch) {
  CPackArchive& archive = CPackArchive::Get();
  const std::string path(pack_path);
  if (auto it = archive.m_pack_cache.find(path); it != archive.m_pack_cache.end()) {
    return it->second;
  }
  std::string fault;
  EPackRefusal refusal = EPackRefusal::kNone;
  PackFileInfoPtr index = ReadPackIndexFile(path, m_encoding, &fault, &refusal);
  if (!index) {
    // Refused whole, and said once: a damaged pack, or a file named as a
    // pack that is none. An absent file, or a folder or other file that a
    // directory-pack lookup tries, is no fault.
    const bool named_as_pack = is_patch || path.ends_with(".pfs");
    const bool report = refusal == EPackRefusal::kDamaged ||
                        (refusal == EPackRefusal::kNotAPack && named_as_pack);
    if (report && archive.m_refused_packs.insert(path).second) {
      archive.m_pending_messages.push_back(TPackMessage{path, fault, m_encoding, is_patch});
    }
    return nullptr;
  }
  if (!is_patch) {
    // Every number is tried: a missing one does not end the walk, and a
    // later patch overrides an earlier one.
    char suffix[8];
    for (int n = 0; n <= kPackMaxPatch; ++n) {
      std::snprintf(suffix, sizeof(suffix), ".%03d", n);
      PackFileInfoPtr patch = LoadPackIndex(path + suffix, true);
      if (!patch) continue;
      for (const auto& [name, info] : patch->m_entries)
        index->m_entries.insert_or_assign(name, info);
    }
  }
  archive.m_pack_cache.emplace(path, index);
  return index;
}

CPackFile::PackFileInfoPtr CPackFile::GetPackIndex(std::string_view pack_path) {
  return LoadPackIndex(pack_path, false);
}

}  // namespace velmora
