// velmora-pack: creates pack archives of any version from a folder, lists
// them, extracts them and prints one entry. It reads and writes exactly the
// format the engine reads; a numbered patch pack is written by giving the
// pack a name such as "root.pfs.001".

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "storage/encoding.h"
#include "storage/file_system.h"
#include "storage/pack_format.h"
#include "storage/pack_index.h"
#include "storage/pack_writer.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

constexpr const char* kUsage =
    "usage: velmora-pack COMMAND [OPTIONS] ARGS...\n"
    "\n"
    "commands:\n"
    "  create [--version N] [--charset sjis|utf8] PACK DIR   pack a folder\n"
    "  list [--charset sjis|utf8] PACK                       list the entries\n"
    "  extract [--charset sjis|utf8] PACK DIR                unpack into a folder\n"
    "  cat [--charset sjis|utf8] PACK NAME                   write one entry to stdout\n"
    "\n"
    "velmora-pack COMMAND --help explains one command.\n";

constexpr const char* kCreateHelp =
    "usage: velmora-pack create [--version N] [--charset sjis|utf8] PACK DIR\n"
    "\n"
    "Writes every file under DIR into the pack PACK. Entry names are the paths\n"
    "relative to DIR with backslashes as separators, stored in the game's\n"
    "character set (--charset, default sjis: Shift_JIS, code page 932).\n"
    "--version N (0-9, default 9) chooses the format:\n"
    "  0 fixed 268-byte records        1 count and records\n"
    "  2 map, sequential               3 map, masked index\n"
    "  4 map, scrambled entries        5 masked and scrambled\n"
    "  6-9 as 2-5 with the keyed index\n"
    "To write a patch pack that overrides entries of root.pfs, name it\n"
    "root.pfs.000 ... root.pfs.999: the engine merges them in number order.\n"
    "Files are read one chunk at a time while the pack is written; a PACK\n"
    "inside DIR (from an earlier run) is not packed into itself.\n";

constexpr const char* kListHelp =
    "usage: velmora-pack list [--charset sjis|utf8] PACK\n"
    "\n"
    "Prints the version, then one line per entry: size in bytes, offset in the\n"
    "file and name (converted to UTF-8 from --charset, default sjis).\n"
    "Patch packs are separate files: list each one.\n";

constexpr const char* kExtractHelp =
    "usage: velmora-pack extract [--charset sjis|utf8] PACK DIR\n"
    "\n"
    "Writes every entry of PACK as a file under DIR (created when missing),\n"
    "descrambled. Names that would leave DIR (\"..\", absolute paths, drive\n"
    "letters) are refused and nothing of that entry is written.\n";

constexpr const char* kCatHelp =
    "usage: velmora-pack cat [--charset sjis|utf8] PACK NAME\n"
    "\n"
    "Writes the bytes of the entry NAME (UTF-8, slashes or backslashes) to\n"
    "standard output, descrambled.\n";

// An error that ends the program with exit code 1.
struct Failure {
  std::string message;
};

// Throws rather than exits, so the message travels up to main, which prints it after
// "velmora-pack: " and returns 1; the stack unwinds on the way.
[[noreturn]] void Fail(const std::string& file, const std::string& fault) {
  throw Failure{file + ": " + fault};
}

// The defaults match the help texts: format version 9 and Shift_JIS names.
struct Options {
  int version = 9;
  int32_t charset = kEncodingShiftJis;
  bool help = false;
  std::vector<std::string> arguments;
};

// Parsing starts at argv[2], past the program and the command, so options and positional arguments
// may be mixed in any order. "--version" is accepted only when allow_version is set; otherwise, or
// when an option is last with no value after it, it falls to the "--" branch and fails. For
// example, "list --version 3 a.pfs" ends with "--version: unknown option". A --help does not stop
// the scan, so a later bad option still fails.
Options ParseOptions(int argc, char** argv, bool allow_version) {
  Options options;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version" && allow_version && i + 1 < argc) {
      const std::string value = argv[++i];
      // Exactly one digit: "10", "" and "-1" are all refused.
      if (value.size() != 1 || value[0] < '0' || value[0] > '9') {
        Fail("--version", "\"" + value + "\" is not a version 0-9");
      }
      options.version = value[0] - '0';
    } else if (arg == "--charset" && i + 1 < argc) {
      const std::string value = argv[++i];
      if (value == "sjis") {
        options.charset = kEncodingShiftJis;
      } else if (value == "utf8") {
        options.charset = kEncodingUtf8;
      } else {
        Fail("--charset", "\"" + value + "\" is neither sjis nor utf8");
      }
    } else if (arg.rfind("--", 0) == 0) {
      Fail(arg, "unknown option (see --help)");
    } else {
      options.arguments.push_back(arg);
    }
  }
  return options;
}

// Entry names are kept as the pack's raw bytes; a UTF-8 pack's names pass through unchanged.
std::string ToDisplayName(const std::string& name, int32_t charset) {
  return charset == kEncodingShiftJis ? ShiftJisToUtf8(name) : name;
}

// A null index ends the program with the reader's error text, so callers never see null.
CPackFile::PackFileInfoPtr LoadIndex(const std::string& pack) {
  std::string error;
  CPackFile::PackFileInfoPtr index = ReadPackIndexFile(pack, kEncodingUtf8, &error);
  if (!index) Fail(pack, error);
  return index;
}

// The pack is opened afresh for each entry. m_size bytes are read from m_offset, and a failed open
// or a short read fails the stream and ends the program. Scrambled packs are undone in place, with
// the key applied from the entry's first byte (position 0).
std::vector<uint8_t> ReadEntry(const CPackFile::CPackFileInfo& index,
                               const CPackFile::CFileInfo& entry) {
  std::ifstream in(index.m_path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(entry.m_size));
  in.seekg(entry.m_offset);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) Fail(index.m_path, "cannot read the bytes of an entry");
  if (index.m_encrypted) ApplyPackKey(bytes.data(), bytes.size(), index.m_key, 0);
  return bytes;
}

// The entries sorted by their position in the file.
std::vector<std::pair<std::string, CPackFile::CFileInfo>> SortedEntries(
    const CPackFile::CPackFileInfo& index) {
  // The map is copied into a vector. Entries with equal offsets are ordered by name, so the output
  // order does not depend on the map's own order.
  std::vector<std::pair<std::string, CPackFile::CFileInfo>> entries(index.m_entries.begin(),
                                                                    index.m_entries.end());
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second.m_offset != b.second.m_offset ? a.second.m_offset < b.second.m_offset
                                                  : a.first < b.first;
  });
  return entries;
}

// The relative file-system path of an entry name (UTF-8), or empty when the
// name would leave the output folder.
std::string SafeRelativePath(const std::string& utf8_name) {
  // Backslashes become slashes first, so the checks below see both separators.
  std::string path = utf8_name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] == '/') return {};
  // A name such as "C:x" is refused.
  if (path.size() >= 2 && path[1] == ':') return {};  // a drive letter
  size_t start = 0;
  // Each part between slashes is checked. After the last part, start becomes size + 1 and the loop
  // ends. Example: "bg\\day.png" becomes "bg/day.png" and is accepted. "..\\x", "a//b", "a/./b"
  // and a trailing "a/" each yield an empty part, ".", or "..", so each returns empty.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return {};
    start = end + 1;
  }
  return path;
}

int Create(const Options& options) {
  if (options.arguments.size() != 2) Fail("create", "needs PACK and DIR (see --help)");
  const std::string& pack = options.arguments[0];
  const fs::path dir = options.arguments[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) Fail(dir.string(), "not a folder");
  // A pack written into the folder it packs (an earlier run's output) is
  // not an entry of itself.
  const fs::path output = fs::weakly_canonical(fs::absolute(pack), ec);
  // The error from weakly_canonical is ignored. ec must be cleared because the iterator below
  // reuses it, and the loop condition tests it.
  ec.clear();
  std::vector<fs::path> files;
  // The first listing error stops the loop; that error is reported after the loop.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::error_code same_ec;
    // exists() is tested first because equivalent() reports an error for a missing path. On a
    // first run the pack does not exist yet, so nothing is skipped.
    if (fs::exists(output, same_ec) && fs::equivalent(it->path(), output, same_ec)) continue;
    files.push_back(it->path());
  }
  if (ec) Fail(dir.string(), "cannot list the folder: " + ec.message());
  // Sorting makes the entry order independent of the order in which the folder is listed.
  std::sort(files.begin(), files.end());

  CPackWriter writer(options.version);
  for (const fs::path& file : files) {
    // generic_string gives forward slashes, which are then turned into the backslash separators
    // stored in the pack.
    std::string name = fs::relative(file, dir).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    if (options.charset == kEncodingShiftJis) {
      const std::string sjis = Utf8ToShiftJis(name);
      // A round trip that does not give back the same name means some character has no Shift_JIS
      // form. The run fails rather than storing a changed name.
      if (ShiftJisToUtf8(sjis) != name) Fail(file.string(), "name cannot be written in Shift_JIS");
      name = sjis;
    }
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) Fail(file.string(), "cannot read the file: " + ec.message());
    // Read only while the pack is written, one chunk at a time.
    writer.AddFile(std::move(name), file.string(), size);
  }
  std::string error;
  // A true result from WriteFile means failure, with the reason placed in error.
  if (writer.WriteFile(pack, error)) Fail(pack, error);
  std::cerr << "velmora-pack: wrote " << writer.GetEntryCount() << " entries to " << pack
            << " (version " << options.version << ")\n";
  return 0;
}

int List(const Options& options) {
  if (options.arguments.size() != 1) Fail("list", "needs PACK (see --help)");
  const std::string& pack = options.arguments[0];
  CPackFile::PackFileInfoPtr index = LoadIndex(pack);
  std::cout << "version " << index->m_version << "\n";
  std::cout << index->m_entries.size() << " entries" << (index->m_encrypted ? ", scrambled" : "")
            << "\n";
  // One tab-separated line per entry, in file order: size, offset, name.
  for (const auto& [name, info] : SortedEntries(*index)) {
    std::cout << info.m_size << "\t" << info.m_offset << "\t"
              << ToDisplayName(name, options.charset) << "\n";
  }
  return 0;
}

int Extract(const Options& options) {
  if (options.arguments.size() != 2) Fail("extract", "needs PACK and DIR (see --help)");
  const std::string& pack = options.arguments[0];
  const fs::path dir = options.arguments[1];
  CPackFile::PackFileInfoPtr index = LoadIndex(pack);
  // Every name is checked before anything is written, so one bad entry leaves DIR untouched.
  for (const auto& [name, info] : SortedEntries(*index)) {
    const std::string display = ToDisplayName(name, options.charset);
    const std::string relative = SafeRelativePath(display);
    if (relative.empty()) Fail(pack, "entry \"" + display + "\" would leave the output folder");
  }
  for (const auto& [name, info] : SortedEntries(*index)) {
    // Each entry is held whole in memory while its file is written.
    const std::vector<uint8_t> bytes = ReadEntry(*index, info);
    const fs::path target = dir / SafeRelativePath(ToDisplayName(name, options.charset));
    // A true result from WriteFileReplacing means the write failed.
    if (WriteFileReplacing(target.string(), bytes.data(), bytes.size(), kEncodingUtf8)) {
      Fail(target.string(), "cannot write the file");
    }
  }
  return 0;
}

int Cat(const Options& options) {
  if (options.arguments.size() != 2) Fail("cat", "needs PACK and NAME (see --help)");
  const std::string& pack = options.arguments[0];
  std::string name = options.arguments[1];
  // Both slash forms are accepted. The name is turned into the stored form, with backslashes and
  // the pack's character set, so it can match the index keys byte for byte.
  std::replace(name.begin(), name.end(), '/', '\\');
  if (options.charset == kEncodingShiftJis) name = Utf8ToShiftJis(name);
  CPackFile::PackFileInfoPtr index = LoadIndex(pack);
  auto it = index->m_entries.find(name);
  // The message quotes the name as the user gave it, not its converted form.
  if (it == index->m_entries.end()) Fail(pack, "no entry \"" + options.arguments[1] + "\"");
  const std::vector<uint8_t> bytes = ReadEntry(*index, it->second);
  // A short write or a failed flush, such as on a closed pipe, ends the program with code 1.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout)) {
    Fail("stdout", "write failed");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // With no command, the usage text goes to standard error and the exit code is 1.
  if (argc < 2) {
    std::cerr << kUsage;
    return 1;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  try {
    struct Command {
      const char* name;
      const char* help;
      int (*run)(const Options&);
    };
    const Command commands[] = {{"create", kCreateHelp, Create},
                                {"list", kListHelp, List},
                                {"extract", kExtractHelp, Extract},
                                {"cat", kCatHelp, Cat}};
    for (const Command& c : commands) {
      if (command != c.name) continue;
      // Only create accepts --version.
      const Options options = ParseOptions(argc, argv, command == "create");
      if (options.help) {
        std::cout << c.help;
        return 0;
      }
      return c.run(options);
    }
    // This throws inside the try, so an unknown command is reported by the handler below and
    // returns 1.
    Fail(command, "unknown command (see velmora-pack --help)");
  } catch (const Failure& failure) {
    std::cerr << "velmora-pack: " << failure.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "velmora-pack: " << e.what() << "\n";
    return 1;
  }
}
