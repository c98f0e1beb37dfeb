#pragma once
// The game's line-tag table "tag.ini", read as each parser reads it when it
// is created: through the pack-aware file layer (a loose file of the game
// folder wins over the packs; no magic paths), parsed as an ini file with the
// script encoding. The engine and the script checker both read it here, so
// they parse every script with the same table.

#include <cstdint>
#include <memory>

namespace velmora {

class CIni;

// The table, or null when "tag.ini" cannot be opened or read. An empty file
// is a table without sections.
std::shared_ptr<const CIni> ReadLineTagFile(int32_t encoding);

}  // namespace velmora
