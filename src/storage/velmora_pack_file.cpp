/*
 * Resolves names of the form ":key" followed by a rest through the magic-path map before CPackFile
 * opens them. Every other name goes straight to CPackFile::Open.
 */
#include "storage/velmora_pack_file.h"

#include <algorithm>

#include "storage/encoding.h"
#include "storage/magic_path.h"

namespace velmora {

std::unique_ptr<CFile> CVelmoraPackFile::Clone(bool copy_state) const {
  auto copy = std::make_unique<CVelmoraPackFile>();
  if (copy_state) CopyPackStateTo(*copy);
  return copy;
}

bool CVelmoraPackFile::Open(std::string_view name) {
  if (name.empty() || name[0] != ':') return CPackFile::Open(name);
  if (IsOpen()) Close();
  // The key runs from after the colon to the first separator or the end.
  size_t end = 1;
  // Stepping by character length keeps a trail byte equal to a separator from ending the key
  // early.
  while (end < name.size() && name[end] != '\\' && name[end] != '/') {
    end += static_cast<size_t>(
        std::max(1, CharacterLength(m_encoding, static_cast<unsigned char>(name[end]))));
  }
  // Clamps when the last character's reported length runs past the end.
  end = std::min(end, name.size());
  const std::string_view key = name.substr(1, end - 1);
  std::string resolved;
  // An empty or unknown key returns true with nothing open (the handle was closed above), and the
  // literal name is not tried.
  if (key.empty() || !FindMagicPath(key, resolved)) return true;
  // The rest keeps its separator: for ":save\a.dat", with "save" mapped to "x", the result is
  // "x\a.dat".
  resolved.append(name.substr(end));
  return CPackFile::Open(resolved);
}

}  // namespace velmora
