/*
 * Keeps the table of system.ini keys and applies it in two passes. StoreSystemIniDefaults writes
 * the default of each row whose storeDefault is set. ApplySystemIni then parses the text and
 * overwrites from section "WINDOWS" the keys the text gives. ReadSystemIni runs the two in that
 * order, so a key absent from the text keeps its default, and FONT_CACHE_SIZE is not written at
 * all. SelectNameEncoding is separate: it maps a CHARSET string to an encoding number.
 */
#include "app/system_ini.h"

#include "storage/encoding.h"
#include "storage/ini.h"

namespace velmora {

namespace {

constexpr ESystemIniType kInt = ESystemIniType::kInt;
constexpr ESystemIniType kBool = ESystemIniType::kBool;
constexpr ESystemIniType kString = ESystemIniType::kString;

// Row order is the order both passes write in. The default "SHIFT_JIS" of CHARSET selects
// Shift_JIS in SelectNameEncoding only because it is not exactly "UTF-8".
constexpr CSystemIniKey kKeys[] = {
    {"WIDTH", "ini.Width", kInt, 800, "", true},
    {"HEIGHT", "ini.Height", kInt, 600, "", true},
    {"SIDECUT", "ini.SideCut", kBool, 0, "", true},
    {"SIDE_PICTURE", "ini.SidePicture", kString, 0, "", true},
    {"SURFACE_CACHE_SIZE", "ini.SurfaceCacheSize", kInt, 0, "", true},
    {"FONT_CACHE_SIZE", "ini.FontCacheSize", kInt, 0, "", false},
    {"POWER_SAVING", "ini.PowerSaving", kInt, 0, "", true},
    {"BOOT", "ini.Boot", kString, 0, "main.iet", true},
    {"CHARSET", "ini.Charset", kString, 0, "SHIFT_JIS", true},
    {"NO_SAVE", "ini.NoSave", kBool, 0, "", true},
    {"DEBUG_MODE", "ini.DebugMode", kInt, 0, "", true},
    {"DEBUG_LEVEL", "ini.DebugLevel", kInt, 0, "", true},
    {"SCREEN_SAVER", "ini.ScreenSaver", kBool, 0, "", true},
    {"SCREEN_SAVER_TITLE", "ini.ScreenSaverTitle", kString, 0, "", true},
    {"SAVEPATH", "ini.SavePath", kString, 0, "", true},
    {"SAVEPATH_CSIDL", "ini.SavePathCSIDL", kInt, -1, "", true},
    {"FRAMELESS", "ini.Frameless", kBool, 0, "", true},
    {"RESIZABLE", "ini.Resizable", kBool, 0, "", true},
    {"FIXED_ASPECT_RATIO", "ini.FixedAspectRatio", kBool, 0, "", true},
    {"FORCE_SOFTWARE_RENDER", "ini.ForceSoftwareRender", kBool, 0, "", true},
    {"PREVENT_MULTIPLE_PROCESS", "ini.PreventMultipleProcess", kString, 0, "", true},
    // Opt-in: the debug web server listens on every interface.
    {"DEBUG_SERVER_ANY", "ini.DebugServerAny", kBool, 0, "", true},
};

}  // namespace

std::span<const CSystemIniKey> GetSystemIniKeys() { return kKeys; }

void StoreSystemIniDefaults(CDynamicVariables& variables) {
  for (const CSystemIniKey& key : kKeys) {
    if (!key.storeDefault) continue;
    switch (key.type) {
      case ESystemIniType::kInt:
        variables.SetInt(key.variable, key.defaultInt);
        break;
      case ESystemIniType::kBool:
        // Booleans keep their default in defaultInt; any nonzero value stores true.
        variables.SetBool(key.variable, key.defaultInt != 0);
        break;
      case ESystemIniType::kString:
        variables.SetString(key.variable, key.defaultString);
        break;
    }
  }
}

void ApplySystemIni(std::string_view text, CDynamicVariables& variables) {
  CIni ini(kEncodingUtf8);
  ini.Parse(text);
  constexpr std::string_view kSection = "WINDOWS";
  for (const CSystemIniKey& key : kKeys) {
    const std::string* value = ini.Find(kSection, key.key);
    // A key missing from the text leaves the variable as it was before this call, whether that is
    // the stored default or an earlier value.
    if (!value) continue;
    switch (key.type) {
      case ESystemIniType::kInt:
        // An empty value such as "WIDTH=" is skipped and keeps the earlier value instead of being
        // parsed; the 0 passed in is only GetInt's fallback.
        if (!value->empty()) variables.SetInt(key.variable, ini.GetInt(kSection, key.key, 0));
        break;
      case ESystemIniType::kBool:
        if (!value->empty()) variables.SetBool(key.variable, ini.GetBool(kSection, key.key, false));
        break;
      case ESystemIniType::kString:
        // Strings are stored even when empty, so "BOOT=" replaces "main.iet" with an empty name.
        variables.SetString(key.variable, *value);
        break;
    }
  }
}

void ReadSystemIni(std::string_view text, CDynamicVariables& variables) {
  StoreSystemIniDefaults(variables);
  ApplySystemIni(text, variables);
}

int32_t SelectNameEncoding(std::string_view charset) {
  // The comparison is exact and case-sensitive, so "utf-8" or "UTF8" select Shift_JIS.
  return charset == "UTF-8" ? kEncodingUtf8 : kEncodingShiftJis;
}

}  // namespace velmora
