#include "fonts/system_font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "storage/encoding.h"

namespace velmora {
namespace {

enum class EStand { kGothic, kPGothic, kMincho, kPMincho };

// How the Windows family a stand-in replaces is sized: its em is the
// requested height times `emPerSize` (the MS families' cell is their em;
// Meiryo's is 1.5 em, of which 0.18 em lie above the em box of a Japanese
// font and 0.32 em below it).
struct CWindowsMetrics {
  double emPerSize = 1.0;
  double extraAbove = 0.0;
};
constexpr CWindowsMetrics kEmCell{};
constexpr CWindowsMetrics kMeiryo{2048.0 / 3072.0, 0.36};

struct CSubstitution {
  const char* name;  // in lookup form (NormalizeFaceName)
  EStand stand;
  CWindowsMetrics metrics = kEmCell;
};

// Windows names in lookup form: "ＭＳ ゴシック", "MS ゴシック" and "MS Gothic"
// all become "msゴシック" or "msgothic".
constexpr CSubstitution kSubstitutions[] = {
    {"msゴシック", EStand::kGothic},
    {"msgothic", EStand::kGothic},
    {"mspゴシック", EStand::kPGothic},
    {"mspgothic", EStand::kPGothic},
    {"ms明朝", EStand::kMincho},
    {"msmincho", EStand::kMincho},
    {"msp明朝", EStand::kPMincho},
    {"mspmincho", EStand::kPMincho},
    {"msuigothic", EStand::kPGothic},
    {"メイリオ", EStand::kPGothic, kMeiryo},
    {"meiryo", EStand::kPGothic, kMeiryo},
    {"meiryoui", EStand::kPGothic, kMeiryo},
    {"游ゴシック", EStand::kPGothic},
    {"yugothic", EStand::kPGothic},
    {"游ゴシックui", EStand::kPGothic},
    {"yugothicui", EStand::kPGothic},
    {"游明朝", EStand::kPMincho},
    {"yumincho", EStand::kPMincho},
};

bool Contains(std::string_view text, std::span<const std::string_view> words) {
  for (std::string_view word : words) {
    if (text.find(word) != std::string_view::npos) return true;
  }
  return false;
}

// The kind of a family that is neither installed nor in the table, judged
// from its name: mincho when it says so (or serif), else gothic;
// proportional when a "P" stands before the kind word ("HGPゴシックE",
// "ＭＳ Ｐ明朝"), or with the half-proportional "S" of the HG families.
EStand JudgeKind(std::string_view key) {
  static constexpr std::string_view kSerif[] = {"明朝", "ﾐﾝﾁｮｳ", "ミンチョウ", "mincho", "serif",
                                                "教科書", "楷書", "行書", "正楷"};
  const bool serif = Contains(key, kSerif);
  // Two lists that live as long as the program: an initializer list made in
  // a conditional expression would leave its words behind at the semicolon.
  static constexpr std::string_view kProportionalSerif[] = {
      "p明朝", "s明朝", "pmincho", "smincho", "pﾐﾝﾁｮｳ", "pミンチョウ", "p教科書", "s教科書",
      "p行書", "p正楷"};
  static constexpr std::string_view kProportionalGothic[] = {
      "pゴシック", "sゴシック", "pgothic", "sgothic", "pｺﾞｼｯｸ", "sｺﾞｼｯｸ", "p創英", "p丸", "s丸", "-pro"};
  const std::span<const std::string_view> proportional =
      serif ? std::span<const std::string_view>(kProportionalSerif)
            : std::span<const std::string_view>(kProportionalGothic);
  const bool prop = Contains(key, proportional);
  if (serif) return prop ? EStand::kPMincho : EStand::kMincho;
  return prop ? EStand::kPGothic : EStand::kGothic;
}

// Installed families that stand in, best first; the generic family with the
// Japanese language is asked for after them.
std::vector<const char*> Candidates(EStand stand) {
  switch (stand) {
    case EStand::kGothic:
      return {"IPAGothic",        "IPAexGothic", "Noto Sans Mono CJK JP",
              "Noto Sans CJK JP", "TakaoGothic", "VL Gothic",
              "IPAPGothic"};
    case EStand::kPGothic:
      return {"IPAPGothic",   "IPAexGothic", "Noto Sans CJK JP",
              "TakaoPGothic", "VL PGothic",  "IPAGothic"};
    case EStand::kMincho:
      return {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoMincho", "IPAPMincho"};
    case EStand::kPMincho:
      return {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "TakaoPMincho", "IPAMincho"};
  }
  return {};
}

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig is set up once and torn down when the process ends (the
// catalog keeps no fontconfig object between calls).
bool Initialise() {
  static const bool ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ready;
}

bool HasFamily(FcPattern* pattern, std::string_view family) {
  FcChar8* value = nullptr;
  const std::string wanted(family);
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(wanted.c_str())) == 0) {
      return true;
    }
  }
  return false;
}

bool CoversJapanese(FcPattern* pattern) {
  FcLangSet* languages = nullptr;
  return FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) == FcResultMatch &&
         FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

// The best scalable font fontconfig offers for the family (and language);
// with `exact` only one that really carries the family name.
std::optional<CSystemFace> Match(const char* family, const char* language, bool exact,
                                 bool fixedPitch = false) {
  if (!Initialise()) return std::nullopt;
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  if (fixedPitch) FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
  if (language) {
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
  }
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  if (!match) return std::nullopt;
  if (exact && !HasFamily(match.get(), family)) return std::nullopt;
  if (language && !CoversJapanese(match.get())) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  CSystemFace face;
  face.path = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
  FcChar8* name = nullptr;
  face.family = FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch
                    ? reinterpret_cast<const char*>(name)
                    : family;
  return face;
}

const CSubstitution* FindSubstitution(std::string_view name) {
  const std::string key = NormalizeFaceName(name);
  for (const CSubstitution& substitution : kSubstitutions) {
    if (key == substitution.name) return &substitution;
  }
  return nullptr;
}

}  // namespace

std::string NormalizeFaceName(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  std::u16string folded;
  for (char16_t c : wide) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFF01 + 0x21);
    if (c == 0x3000 || c == u' ' || c == u'\t') continue;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    folded.push_back(c);
  }
  return Utf16ToUtf8(folded);
}

CSystemFontCatalog& CSystemFontCatalog::Get() {
  static CSystemFontCatalog catalog;
  return catalog;
}

void CSystemFontCatalog::LoadFamilies() {
  m_loaded = true;
  if (!Initialise()) return;
  Pattern pattern(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_LANG, FC_SCALABLE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
  FcObjectSetDestroy(objects);
  if (!fonts) return;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    const bool japanese = scalable == FcTrue && CoversJapanese(font);
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
      CInstalledFamily family;
      family.name = reinterpret_cast<const char*>(name);
      family.fixedPitch = spacing >= FC_DUAL;
      family.japanese = japanese;
      m_names.insert(family.name);
      m_families.push_back(std::move(family));
    }
  }
  FcFontSetDestroy(fonts);
}

const std::vector<CInstalledFamily>& CSystemFontCatalog::GetFamilies() {
  if (!m_loaded) LoadFamilies();
  return m_families;
}

bool CSystemFontCatalog::IsInstalled(std::string_view family) {
  if (!m_loaded) LoadFamilies();
  return m_names.contains(family);
}

bool CSystemFontCatalog::IsSubstitutedName(std::string_view name) {
  return FindSubstitution(name) != nullptr;
}

std::optional<CSystemFace> CSystemFontCatalog::Substitute(std::string_view name) {
  const CSubstitution* substitution = FindSubstitution(name);
  const EStand stand = substitution ? substitution->stand : JudgeKind(NormalizeFaceName(name));
  const CWindowsMetrics metrics = substitution ? substitution->metrics : kEmCell;
  std::optional<CSystemFace> face;
  std::vector<const char*> candidates = Candidates(stand);
  if (!m_preferred.empty()) candidates.insert(candidates.begin(), m_preferred.c_str());
  for (const char* candidate : candidates) {
    if ((face = Match(candidate, nullptr, true))) break;
  }
  if (!face) {
    // The Japanese font fontconfig likes best for the kind.
    const bool serif = stand == EStand::kMincho || stand == EStand::kPMincho;
    const bool fixed = stand == EStand::kGothic || stand == EStand::kMincho;
    face = Match(serif ? "serif" : "sans-serif", "ja", false, fixed);
    if (!face) face = Match(serif ? "serif" : "sans-serif", "ja", false);
    // No Japanese serif font: a Japanese sans-serif one still shows the text.
    if (!face && serif) face = Match("sans-serif", "ja", false);
  }
  if (face) {
    face->emPerSize = metrics.emPerSize;
    face->extraAbove = metrics.extraAbove;
  }
  return face;
}

void CSystemFontCatalog::SetPreferredFamily(std::string family) {
  m_preferred = std::move(family);
  m_resolved.clear();
  m_fallbackResolved = false;
  m_fallback.reset();
}

const std::optional<CSystemFace>& CSystemFontCatalog::GetJapaneseFallback() {
  if (!m_fallbackResolved) {
    m_fallbackResolved = true;
    m_fallback = Substitute("MS Gothic");
  }
  return m_fallback;
}

std::optional<CSystemFace> CSystemFontCatalog::Resolve(std::string_view name) {
  if (const auto it = m_resolved.find(name); it != m_resolved.end()) return it->second;
  std::optional<CSystemFace> face;
  // An installed family is itself; only names not installed are substituted.
  if (IsInstalled(name)) {
    face = Match(std::string(name).c_str(), nullptr, true);
  } else if ((face = Substitute(name))) {
    // Every family not installed has a stand-in: text is never invisible.
    if (m_logger && m_logged.insert(std::string(name)).second)
      m_logger(std::string(name), face->family);
  }
  m_resolved.emplace(std::string(name), face);
  return face;
}

}  // namespace velmora
