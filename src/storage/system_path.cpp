/*
 * Turns engine file names into file-system paths and opens them, falling back to a search that
 * ignores letter case. ToSystemPaths builds the candidates (the UTF-8 conversion first, the raw
 * bytes second), each with slashes and the game data folder prefix. OpenSystemFileForReading tries
 * every candidate exactly, then each through FindPathIgnoringCase. Two mutexes guard process-wide
 * state: the data folder string and a cache of folder listings. Listings are taken once and never
 * refreshed, so a file added later is found by case folding only after ClearFolderListings.
 */
#include "storage/system_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "storage/encoding.h"

namespace velmora {
namespace {

std::mutex g_folder_mutex;
std::string g_game_data_folder;

// One folder's listing: the folded name of each member, mapped to its real
// name (the first in sorted order when several fold to the same name), and
// the set of exact names.
struct FolderListing {
  std::unordered_map<std::string, std::string> folded;
  std::unordered_set<std::string> exact;
};
std::mutex g_listing_mutex;
std::unordered_map<std::string, FolderListing> g_listings;

// Only ASCII A–Z are lowered; bytes of 0x80 and above pass unchanged, so names that differ only in
// the case of non-ASCII letters never match.
std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Replaces the separators of a name in a multi-byte encoding, stepping over
// two-byte characters so that a trail byte 0x5C stays as it is.
std::string SlashesForSeparators(std::string_view name, int32_t encoding) {
  std::string out(name);
  for (size_t i = 0; i < out.size();) {
    const auto lead = static_cast<unsigned char>(out[i]);
    if (lead == '\\') out[i] = '/';
    // The max with 1 keeps the loop moving even when CharacterLength reports less than one. When
    // it reports 2, the following byte is skipped whatever its value. In UTF-8 every continuation
    // byte is 0x80 or above, so no 0x5C is ever hidden inside a character.
    i += static_cast<size_t>(std::max(1, CharacterLength(encoding, lead)));
  }
  return out;
}

std::string WithBase(std::string path) {
  // Empty and absolute paths are returned untouched. A slash is added only when the base lacks
  // one, so "data" and "data/" both give "data/a/b" for "a/b".
  if (path.empty() || path[0] == '/') return path;
  std::string base = GetGameDataFolder();
  if (base.empty()) return path;
  if (base.back() != '/') base += '/';
  return base + path;
}

const FolderListing& ListFolder(const std::string& folder) {
  auto it = g_listings.find(folder);
  if (it != g_listings.end()) return it->second;
  FolderListing listing;
  // An empty folder name lists ".". If opendir fails, an empty listing is still cached, so later
  // lookups in that folder fail without retrying until the cache is cleared.
  if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (std::string& name : names) {
      // emplace never overwrites, and the names were sorted first, so for "README" and "Readme"
      // the key "readme" maps to "README" (uppercase sorts before lowercase).
      listing.folded.emplace(FoldCase(name), name);
      listing.exact.insert(std::move(name));
    }
  }
  // The reference points into g_listings; unordered_map keeps it valid across later insertions,
  // but the caller must hold g_listing_mutex and drop it before ClearFolderListings.
  return g_listings.emplace(folder, std::move(listing)).first->second;
}

std::FILE* OpenRegularFile(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (!stream) return nullptr;
  struct stat info {};
  // fopen in read mode can succeed on a directory, so fstat on the open stream rejects anything
  // but a regular file.
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

}  // namespace

void SetGameDataFolder(std::string folder) {
  std::lock_guard lock(g_folder_mutex);
  g_game_data_folder = std::move(folder);
}

std::string GetGameDataFolder() {
  std::lock_guard lock(g_folder_mutex);
  return g_game_data_folder;
}

std::vector<std::string> ToSystemPaths(std::string_view name, int32_t encoding) {
  std::vector<std::string> paths;
  if (name.empty()) return paths;
  std::string converted;
  switch (encoding) {
    case kEncodingShiftJis:
      converted = ShiftJisToUtf8(name);
      break;
    case kEncodingEucJp:
      converted = ConvertEncoding(name, "euc", "utf8");
      break;
    default:
      converted = std::string(name);
      break;
  }
  // After conversion to UTF-8 every byte 0x5C is a separator.
  paths.push_back(WithBase(SlashesForSeparators(converted, kEncodingUtf8)));
  // Names that convert to the same bytes (plain ASCII, for example) give one candidate, and the
  // check below keeps a duplicate out.
  if (encoding != kEncodingUtf8 && converted != name) {
    std::string raw = WithBase(SlashesForSeparators(name, encoding));
    if (raw != paths.front()) paths.push_back(std::move(raw));
  }
  return paths;
}

std::string FindPathIgnoringCase(const std::string& path) {
  if (path.empty()) return {};
  std::lock_guard lock(g_listing_mutex);
  std::string folder;  // empty: the current directory
  size_t pos = 0;
  if (path[0] == '/') {
    folder = "/";
    pos = 1;
  }
  // Using <= lets the text after the last slash be processed; pos then becomes size+1 and the loop
  // ends. Empty pieces from doubled or trailing slashes, and ".", are skipped below.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    std::string actual = component;
    // ".." is appended as it stands, with no lookup, and the next component is then looked up in
    // the listing of that ".." path.
    if (component != "..") {
      const FolderListing& listing = ListFolder(folder);
      if (!listing.exact.contains(component)) {
        auto it = listing.folded.find(FoldCase(component));
        // One unmatched component ends the whole search.
        if (it == listing.folded.end()) return {};
        actual = it->second;
      }
    }
    // No slash is added after an empty folder (the current directory) or after "/", so "/" then
    // "usr" gives "/usr", and then "/usr/lib".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += actual;
  }
  return folder;
}

void ClearFolderListings() {
  std::lock_guard lock(g_listing_mutex);
  g_listings.clear();
}

std::FILE* OpenSystemFileForReading(std::string_view name, int32_t encoding) {
  const std::vector<std::string> paths = ToSystemPaths(name, encoding);
  for (const std::string& path : paths) {
    if (std::FILE* stream = OpenRegularFile(path)) return stream;
  }
  for (const std::string& path : paths) {
    std::string found = FindPathIgnoringCase(path);
    // An exact attempt of this path already failed in the first loop, so an unchanged result is
    // not opened again.
    if (found.empty() || found == path) continue;
    if (std::FILE* stream = OpenRegularFile(found)) return stream;
  }
  return nullptr;
}

}  // namespace velmora
