#pragma once
// CSaveFileStore: the save files in the save folder as whole, checked units.
// A file is written durably (temporary file, flush, rename) with its previous
// version kept as NAME.bak. A file that cannot be read back whole (header,
// zlib body, or a body the caller's check refuses) is never half used: when
// its backup is good the backup is taken instead and becomes the file again,
// and the damaged file is kept aside as NAME.damaged.
//
// Names are given in the script encoding and stored in UTF-8, so a Shift_JIS
// game's slot shows under its readable name in a file manager and the var
// tag's file queries, which convert the same way, find it.

#include <cstdint>
#include <functional>
#include <string>

#include "storage/save_container.h"

namespace velmora {

class CSaveFileStore {
 public:
  // Reports a message at a level (1 errors, 2 notices), UTF-8.
  using Reporter = std::function<void(int32_t level, const std::string& utf8)>;
  // Checks a decoded file's body; false refuses the file as damaged.
  using Check = std::function<bool(const SaveFileContents& contents)>;

  enum class EResult {
    kRead,          // the file was good
    kFromBackup,    // the file was damaged; its backup was read and put back
    kMissing,       // no such file (or too short to be one): nothing read
    kDamaged,       // damaged with no good backup: nothing read
  };

  // `folder` and the names are in `encoding` (the script encoding).
  CSaveFileStore(const std::string& folder, int32_t encoding, Reporter reporter);

  // When set nothing is ever written.
  void SetReadOnly(bool read_only) { m_read_only = read_only; }
  bool IsReadOnly() const { return m_read_only; }

  // The UTF-8 path of a name below the folder; empty when the name leaves
  // the folder or names nothing, or when there is no folder.
  std::string PathOf(const std::string& name) const;

  // Encodes and writes the file; false when nothing could be written (the
  // previous file then stands).
  bool Write(const std::string& name, char type, const CMemory& body);
  EResult Read(const std::string& name, SaveFileContents& contents, const Check& check = {});

 private:
  enum class EAttempt { kGood, kMissing, kDamaged };
  void RemoveLeftovers(const std::string& path);
  EAttempt TryRead(const std::string& path, SaveFileContents& contents, const Check& check,
                   std::string& error) const;

  std::string m_folder;
  int32_t m_encoding;
  Reporter m_reporter;
  bool m_read_only = false;
};

}  // namespace velmora
