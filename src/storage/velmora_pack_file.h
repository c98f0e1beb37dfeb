#pragma once
// CVelmoraPackFile: the file handle every subsystem gets from the factory. It
// adds the magic-path step in front of the pack resolution of CPackFile: a
// name starting with ":" names a key of the magic-path map, and such a name
// never falls back to its literal form.

#include <memory>
#include <string_view>

#include "storage/pack_file.h"

namespace velmora {

class CVelmoraPackFile : public CPackFile {
 public:
  CVelmoraPackFile() = default;
  ~CVelmoraPackFile() override = default;

  std::unique_ptr<CFile> Clone(bool copy_state) const override;
  bool Open(std::string_view name) override;
};

}  // namespace velmora
