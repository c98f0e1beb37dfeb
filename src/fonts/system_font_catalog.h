#pragma once
// CSystemFontCatalog: the fonts installed on the system, as fontconfig lists
// them, and the names Windows games give their faces. Games name the
// Japanese fonts of Windows ("ＭＳ ゴシック" is the default face of every
// message layer); a substitution table maps those names, in full-width or
// half-width letters, to installed Japanese fonts, the IPA and Noto CJK
// families first, so that Japanese text shows out of the box.
//
// Process-wide: the installed families are read once. Names here are UTF-8.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// An installed family, under each of its names (fontconfig lists localised
// names too, such as "IPAゴシック" beside "IPAGothic").
struct CInstalledFamily {
  std::string name;
  bool fixedPitch = false;
  // Scalable, and covering the Japanese language.
  bool japanese = false;
};

// The font file a face name resolved to.
struct CSystemFace {
  std::string path;
  int32_t index = 0;
  // The family found (UTF-8).
  std::string family;
  // A stand-in is sized as the Windows family it replaces: its em is the
  // requested height times emPerSize, and extraAbove of the rest of the
  // height lies above its em box. 0: an installed family named as itself,
  // sized by its cell height.
  double emPerSize = 0.0;
  double extraAbove = 0.0;
};

class CSystemFontCatalog {
 public:
  // Called once per substituted name with the name asked for and the family
  // that stands in for it (both UTF-8).
  using SubstitutionLogger =
      std::function<void(const std::string& requested, const std::string& family)>;

  static CSystemFontCatalog& Get();

  // Every installed family under every name (read on first use).
  const std::vector<CInstalledFamily>& GetFamilies();
  bool IsInstalled(std::string_view family);

  // The font file for a face name: an installed family, else a Japanese
  // family of the same kind (gothic or mincho, proportional or not) that
  // stands in for it. Nothing only when no Japanese font is installed.
  std::optional<CSystemFace> Resolve(std::string_view name);

  // The Japanese font that draws characters an installed font lacks (what
  // "ＭＳ ゴシック" stands for), without a log line; nothing when none is
  // installed. Resolved once.
  const std::optional<CSystemFace>& GetJapaneseFallback();

  // Whether the name is one the substitution table knows.
  static bool IsSubstitutedName(std::string_view name);

  void SetSubstitutionLogger(SubstitutionLogger logger) { m_logger = std::move(logger); }
  // A family tried before the usual stand-ins of every kind (empty: none),
  // so that a test picks the exact font it means whatever else is
  // installed. Forgets what was resolved.
  void SetPreferredFamily(std::string family);

 private:
  CSystemFontCatalog() = default;
  void LoadFamilies();
  std::optional<CSystemFace> Substitute(std::string_view name);

  bool m_loaded = false;
  std::vector<CInstalledFamily> m_families;
  std::set<std::string, std::less<>> m_names;
  std::map<std::string, std::optional<CSystemFace>, std::less<>> m_resolved;
  std::set<std::string, std::less<>> m_logged;
  SubstitutionLogger m_logger;
  std::string m_preferred;
  bool m_fallbackResolved = false;
  std::optional<CSystemFace> m_fallback;
};

// The lookup form of a face name: full-width ASCII letters and the
// full-width space folded to ASCII, letters lower-cased, spaces dropped.
std::string NormalizeFaceName(std::string_view utf8);

}  // namespace velmora
