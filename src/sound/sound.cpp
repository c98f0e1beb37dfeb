/*
 * Derives a loop part's name: "bgm_a.ogg" gives "bgm_b.ogg", "bgm_a" gives "bgm_b", and "bgm"
 * gives an empty name.
 */
#include "sound/sound.h"

#include "storage/file_name.h"

namespace velmora {

std::string LoopPartName(const std::string& name, int32_t encoding) {
  const CFileName path(name, encoding);
  std::string stem = path.GetPathWithoutExtension();
  if (stem.size() < 2 || stem.compare(stem.size() - 2, 2, "_a") != 0) return {};
  stem.back() = 'b';
  const std::string extension = path.GetExtension();
  if (extension.empty()) return stem;
  return stem + "." + extension;
}

}  // namespace velmora
