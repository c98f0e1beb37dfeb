#pragma once
// CPackFile: a file handle that reads either a loose file or one entry of a
// pack archive as if it were a file. Open resolves a name against loose
// files, the root pack (merged with its numbered patch packs) and directory
// packs; the indexes are loaded once and kept in the process-wide pack cache
// (pack_archive.h). Reads descramble entries of scrambled packs. The magic
// path step in front of Open belongs to CVelmoraPackFile.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/serializer.h"
#include "storage/file.h"
#include "storage/pack_format.h"

namespace velmora {

class CPackFile : public CFile {
 public:
  // Where one entry's bytes lie. Serialized as physical path (key 1),
  // offset (key 2), size (key 3).
  class CFileInfo final : public ISerializable {
   public:
    CFileInfo() = default;
    CFileInfo(std::string path, int32_t offset, int32_t size)
        : m_path(std::move(path)), m_offset(offset), m_size(size) {}
    ~CFileInfo() override = default;
    CFileInfo(const CFileInfo&) = default;
    CFileInfo& operator=(const CFileInfo&) = default;
    CFileInfo(CFileInfo&&) = default;
    CFileInfo& operator=(CFileInfo&&) = default;

    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;

    std::string m_path;  // the pack (or patch pack) holding the entry; empty for a loose file
    int32_t m_offset = 0;
    int32_t m_size = 0;
  };

  // One loaded pack index. Never changed once it is in the pack cache.
  class CPackFileInfo {
   public:
    std::string m_path;
    std::unordered_map<std::string, CFileInfo> m_entries;
    bool m_encrypted = false;
    PackKey m_key{};
    int m_version = 0;  // the format version it was read from
  };
  using PackFileInfoPtr = std::shared_ptr<CPackFileInfo>;

  CPackFile() = default;
  ~CPackFile() override = default;

  std::unique_ptr<CFile> Clone(bool copy_state) const override;
  bool Open(std::string_view name) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Seek(int32_t offset, int32_t origin) override;
  int32_t Tell() override;
  int32_t GetSize() override;
  int32_t Close() override;

  // The path of the attached pack index; empty for a loose file.
  virtual std::string GetPackPath() const;
  // Every entry name of the pack (patches merged). True when the pack
  // cannot be loaded.
  virtual bool ListEntries(std::string_view pack_path, std::vector<std::string>& names);
  // When set, Read returns the stored bytes without removing the scrambling.
  virtual void SetRawRead(bool raw);
  // Loads (or takes from the cache) the index of a pack; without is_patch
  // the numbered patch packs ".000" to ".999" are merged into it. Runs with
  // the archive lock held. Null when the pack cannot be loaded.
  virtual PackFileInfoPtr LoadPackIndex(std::string_view pack_path, bool is_patch);
  virtual PackFileInfoPtr GetPackIndex(std::string_view pack_path);

  const CFileInfo& GetEntry() const { return m_entry; }

 protected:
  void CopyPackStateTo(CPackFile& target) const;
  // Opens the entry `info` found in `index` under the requested `name`.
  // Runs with the archive lock held. True on failure.
  bool OpenEntry(const std::string& name, const CFileInfo& info, const PackFileInfoPtr& index);
  // Directory packs: step 5 of the resolution. True on failure.
  bool OpenFromDirectoryPacks(const std::string& name);

  CFileInfo m_entry;
  PackFileInfoPtr m_pack;
  bool m_raw_read = false;
};

}  // namespace velmora
