/*
 * Create makes a new closed handle in a shared pointer: a plain CFile, or a CVelmoraPackFile from
 * the pack factory.
 */
#include "storage/file_factory.h"

#include "storage/velmora_pack_file.h"

namespace velmora {

std::shared_ptr<CFile> CFileFactory::Create() { return std::make_shared<CFile>(); }

std::shared_ptr<CFile> CVelmoraPackFileFactory::Create() {
  return std::make_shared<CVelmoraPackFile>();
}

}  // namespace velmora
