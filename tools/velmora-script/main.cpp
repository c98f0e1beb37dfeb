// velmora-script: the scenario tool for game makers.
//
//   velmora-script parse [--charset sjis|utf8] [--tag-ini FILE] FILE
//   velmora-script compile [--charset sjis|utf8] [--tag-ini FILE] IN OUT
//   velmora-script check GAME
//
// parse prints the blocks, labels and parse messages of one script (exit 1
// when there are messages); compile writes the precompiled form; check parses
// every scenario file (.iet) of a game as the launcher would load it (a pack,
// or a folder with its loose files, its root.pfs and its directory packs) and
// prints each message with its file, and each pack the file layer refuses
// (exit 1 when any). Text is shown in UTF-8.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "script/line_tag_file.h"
#include "script/precompiled_script.h"
#include "script/velmora_parser.h"
#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/ini.h"
#include "storage/pack_archive.h"
#include "storage/pack_file.h"
#include "storage/pack_messages.h"
#include "storage/system_path.h"

namespace fs = std::filesystem;
using namespace velmora;

namespace {

constexpr int kExitUsage = 2;

struct Options {
  int32_t encoding = kEncodingShiftJis;
  std::string tag_ini;
  std::vector<std::string> files;
};

int Usage() {
  std::cerr << "usage: velmora-script parse [--charset sjis|utf8] [--tag-ini FILE] FILE\n"
               "       velmora-script compile [--charset sjis|utf8] [--tag-ini FILE] IN OUT\n"
               "       velmora-script check GAME\n"
               "       velmora-script --help\n";
  return kExitUsage;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

// Writes through a temporary file renamed into place; true on failure.
bool WriteFile(const fs::path& path, const std::string& bytes) {
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return true;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) fs::remove(temporary, error);
  return static_cast<bool>(error);
}

std::string ToTerminal(std::string_view text, int32_t encoding) {
  return encoding == kEncodingShiftJis ? ShiftJisToUtf8(text) : std::string(text);
}

// Hidden names start with byte 0x0B; show it as "\v".
std::string ShowHidden(std::string text) {
  for (size_t at = text.find('\v'); at != std::string::npos; at = text.find('\v', at + 2)) {
    text.replace(at, 1, "\\v");
  }
  return text;
}

// Parses --charset and --tag-ini; the rest are file arguments. False on a bad option.
bool ParseOptions(int argc, char** argv, int first, Options& options) {
  for (int i = first; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--charset" && i + 1 < argc) {
      const std::string charset = argv[++i];
      if (charset == "sjis") {
        options.encoding = kEncodingShiftJis;
      } else if (charset == "utf8") {
        options.encoding = kEncodingUtf8;
      } else {
        std::cerr << "velmora-script: unknown charset " << charset << "\n";
        return false;
      }
    } else if (argument == "--tag-ini" && i + 1 < argc) {
      options.tag_ini = argv[++i];
    } else if (argument.starts_with("--")) {
      std::cerr << "velmora-script: unknown option " << argument << "\n";
      return false;
    } else {
      options.files.push_back(argument);
    }
  }
  return true;
}

// Reads tag.ini with the script encoding; null when there is none. `path`
// empty means no line-tag table.
bool LoadTagIni(const std::string& path, int32_t encoding, std::shared_ptr<const CIni>& out) {
  if (path.empty()) return false;
  const std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) {
    std::cerr << "velmora-script: cannot read " << path << "\n";
    return true;
  }
  auto ini = std::make_shared<CIni>(encoding);
  ini->Parse(*bytes);
  out = std::move(ini);
  return false;
}

// Parses one script file into `parser`; false when it cannot be read.
bool LoadScript(const fs::path& path, CVelmoraParser& parser) {
  const std::optional<std::string> bytes = ReadFile(path);
  if (!bytes) {
    std::cerr << "velmora-script: cannot read " << path.string() << "\n";
    return false;
  }
  parser.Load(*bytes);
  return true;
}

int RunParse(const Options& options) {
  if (options.files.size() != 1) return Usage();
  std::shared_ptr<const CIni> tags;
  if (LoadTagIni(options.tag_ini, options.encoding, tags)) return kExitUsage;
  CVelmoraParser parser(options.encoding, tags);
  if (!LoadScript(options.files[0], parser)) return kExitUsage;
  const ScriptBlockList& blocks = parser.GetBlocks();
  for (size_t i = 0; i < blocks.size(); ++i) {
    std::cout << i << " (" << blocks[i]->GetLine() << ") "
              << ShowHidden(ToTerminal(blocks[i]->ToString(), options.encoding)) << "\n";
  }
  std::vector<std::pair<int32_t, std::string>> labels;
  for (const auto& [name, index] : parser.GetLabels()) labels.emplace_back(index, name);
  std::sort(labels.begin(), labels.end());
  std::cout << "labels:\n";
  for (const auto& [index, name] : labels) {
    std::cout << "*" << ToTerminal(name, options.encoding) << " " << index << "\n";
  }
  std::cout << "messages:\n";
  for (const std::string& message : parser.GetMessages()) {
    std::cout << ToTerminal(message, options.encoding) << "\n";
  }
  return parser.GetMessages().empty() ? 0 : 1;
}

int RunCompile(const Options& options) {
  if (options.files.size() != 2) return Usage();
  std::shared_ptr<const CIni> tags;
  if (LoadTagIni(options.tag_ini, options.encoding, tags)) return kExitUsage;
  CVelmoraParser parser(options.encoding, tags);
  if (!LoadScript(options.files[0], parser)) return kExitUsage;
  for (const std::string& message : parser.GetMessages()) {
    std::cerr << options.files[0] << ": " << ToTerminal(message, options.encoding) << "\n";
  }
  if (WriteFile(options.files[1], WritePrecompiledScript(parser.GetBlocks(), parser.GetLabels()))) {
    std::cerr << "velmora-script: cannot write " << options.files[1] << "\n";
    return kExitUsage;
  }
  return parser.GetMessages().empty() ? 0 : 1;
}

bool IsScenarioFile(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".iet";
}

// The script encoding of a game: UTF-8 when system.ini says CHARSET=UTF-8,
// Shift_JIS otherwise (also without system.ini).
int32_t GameEncoding(const std::optional<std::string>& system_ini) {
  if (!system_ini) return kEncodingShiftJis;
  CIni ini(kEncodingUtf8);
  ini.Parse(*system_ini);
  return ini.GetString("WINDOWS", "CHARSET", "SHIFT_JIS") == "UTF-8" ? kEncodingUtf8
                                                                     : kEncodingShiftJis;
}

// One file of a game as the engine reads it: a loose file of the game folder
// wins over an entry of the root pack.
std::optional<std::string> ReadGameFile(CFileFactory& files, const std::string& name) {
  std::shared_ptr<CFile> file = files.Create();
  if (file->Open(name)) return std::nullopt;
  const int32_t size = file->GetSize();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (file->Read(bytes.data(), size) != size) return std::nullopt;
  return bytes;
}

// Names reach the engine's file layer in the game's name encoding, with
// backslashes as separators; a path of the file system is UTF-8.
std::string ToEngineName(const std::string& utf8_path, int32_t encoding) {
  std::string name = encoding == kEncodingShiftJis ? Utf8ToShiftJis(utf8_path) : utf8_path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// A numbered patch ("X.000" ... "X.999") is merged into its pack by the file
// layer; it is never a pack of its own.
bool IsNumberedPatch(const std::string& file_name) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || file_name.size() - dot != 4) return false;
  return std::all_of(file_name.begin() + static_cast<ptrdiff_t>(dot) + 1, file_name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Adds the scenario entries of the pack at `pack_path` (an engine name),
// each under `prefix`; false when it is no pack.
bool AddPackScenarios(const std::string& pack_path, const std::string& prefix,
                      std::vector<std::string>& names) {
  CPackFile pack;
  std::vector<std::string> entries;
  if (pack.ListEntries(pack_path, entries)) return false;
  for (const std::string& entry : entries) {
    if (IsScenarioFile(fs::path(entry))) names.push_back(prefix + entry);
  }
  return true;
}

// The scenario files of a game as the launcher would load it, as engine
// names. A pack: its *.iet entries (its patch packs merged). A folder: the
// loose *.iet files, the *.iet entries of its root.pfs (when the launcher
// would take it) and those of every directory pack below it ("X.pfs" or a
// pack file "X", serving the names under "X\").
bool ListScenarioFiles(const fs::path& game, bool is_pack, const std::string& root_pack,
                       int32_t encoding, std::vector<std::string>& names) {
  std::error_code error;
  if (is_pack) {
    if (!AddPackScenarios(root_pack, "", names)) {
      std::cerr << "velmora-script: " << game.string() << ": not a readable pack\n";
      return true;
    }
  } else {
    if (!root_pack.empty()) AddPackScenarios(root_pack, "", names);
    for (fs::recursive_directory_iterator it(game, error), end; !error && it != end;
         it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      const fs::path relative = fs::relative(it->path(), game, error);
      const std::string utf8 = relative.generic_string();
      if (IsScenarioFile(it->path())) {
        names.push_back(ToEngineName(utf8, encoding));
        continue;
      }
      if (utf8 == "root.pfs" || IsNumberedPatch(utf8)) continue;
      const bool named_pfs = it->path().extension() == ".pfs";
      if (!named_pfs && it->path().has_extension()) continue;
      std::string prefix = named_pfs ? utf8.substr(0, utf8.size() - 4) : utf8;
      AddPackScenarios(ToEngineName(utf8, encoding), ToEngineName(prefix, encoding) + "\\",
                       names);
    }
    if (error) {
      std::cerr << "velmora-script: cannot list " << game.string() << ": " << error.message()
                << "\n";
      return true;
    }
  }
  // A name served twice (a loose file and a pack entry) is read once, as the
  // engine reads it: the loose file wins.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return false;
}

int RunCheck(int argc, char** argv) {
  if (argc != 3) return Usage();
  const fs::path game = fs::absolute(argv[2]);
  std::error_code error;
  const bool is_pack = fs::is_regular_file(game, error);
  if (!is_pack && !fs::is_directory(game, error)) {
    std::cerr << "velmora-script: " << game.string() << ": no such game folder or pack\n";
    return kExitUsage;
  }
  // A pack the file layer refuses is a fault of the game as well.
  size_t count = 0;
  SetPackMessageHandler([&count](const TPackMessage& message) {
    std::cout << message.ToText() << "\n";
    ++count;
  });
  // Read the game through the engine's file layer, rooted where the launcher
  // would root it: a pack is its own root pack; a folder's root pack is its
  // root.pfs when there is one.
  SetDefaultNameEncoding(kEncodingUtf8);
  SetGameDataFolder(is_pack ? game.parent_path().string() : game.string());
  std::string root_pack;
  if (is_pack) {
    root_pack = game.string();
  } else if (fs::is_regular_file(game / "root.pfs", error)) {
    root_pack = (game / "root.pfs").string();
  }
  SetRootPackPath(root_pack);
  CVelmoraPackFileFactory files;
  const int32_t encoding = GameEncoding(ReadGameFile(files, "system.ini"));
  SetDefaultNameEncoding(encoding);
  // As the launcher does, the root pack's path moves to the name encoding.
  if (!root_pack.empty() && encoding != kEncodingUtf8) {
    root_pack = Utf8ToShiftJis(root_pack);
    if (!GetRootPackPath().empty()) SetRootPackPath(root_pack);
  }
  // The line-tag table exactly as the engine reads it.
  const std::shared_ptr<const CIni> tags = ReadLineTagFile(encoding);
  std::vector<std::string> names;
  if (ListScenarioFiles(game, is_pack, root_pack, encoding, names)) return kExitUsage;
  bool unreadable = false;
  for (const std::string& name : names) {
    // Entries name folders with backslashes; show them as a folder does.
    std::string shown = ToTerminal(name, encoding);
    std::replace(shown.begin(), shown.end(), '\\', '/');
    const std::optional<std::string> bytes = ReadGameFile(files, name);
    if (!bytes) {
      std::cerr << "velmora-script: cannot read " << shown << "\n";
      unreadable = true;
      continue;
    }
    CVelmoraParser parser(encoding, tags);
    parser.Load(*bytes);
    for (const std::string& message : parser.GetMessages()) {
      std::cout << shown << ToTerminal(message, encoding) << "\n";
      ++count;
    }
  }
  std::cerr << names.size() << " scenario files, " << count << " messages\n";
  return count != 0 || unreadable ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    Usage();
    return 0;
  }
  if (command == "check") return RunCheck(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, 2, options)) return Usage();
  if (command == "parse") return RunParse(options);
  if (command == "compile") return RunCompile(options);
  return Usage();
}
