#pragma once
// IVarTagHost: what the var tag needs from the engine that runs it. The tag
// itself only reads parameters and writes variables; everything it learns
// about the world (the clock, files, the random generator, the state of the
// window, layers, text and sound) comes through this interface, so the tag
// can run against a fake host in tests.
//
// It knows the variable store, the script encoding, the file factory and the
// shapes of the answers below. It does not know how the engine keeps its
// subsystems: a query whose subsystem does not exist (yet) answers nullopt or
// "not available", and the operation that asked writes nothing.

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CFileFactory;
class CScriptBlock;
class CVelmoraVariables;

// The current message layer's text area (text layout units, not yet
// truncated).
struct CMessageLayerMetrics {
  double width = 0;
  double height = 0;
  double line_width = 0;
};

// The game screen and the main window.
struct CScreenState {
  int32_t width = 0;   // game screen width in pixels
  int32_t height = 0;  // game screen height in pixels
  bool fullscreen = false;
  bool minimized = false;
};

// One layer's current properties, as get_layer_info writes them. Numbers are
// truncated toward zero when written.
struct CLayerInfo {
  std::string id;  // the layer's dotted path
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double alpha = 0;
  double xscale = 0;
  double yscale = 0;
  double rotate = 0;
  int32_t layermode = 0;
  bool negative = false;
  bool grayscale = false;
  uint32_t colormultiply = 0;  // written as the 32-bit pattern
  bool visible = false;
};

// A sound player: the music player or one sound-effect channel.
struct CSoundInfo {
  std::string id;  // empty for the music player
  bool playing = false;
  int32_t gain = 0;  // volume 0-1000
  int32_t pan = 0;   // -1000-1000
};

// An installed font family that can show Japanese text.
struct CFontFamily {
  std::string name;  // UTF-8; vertical variants begin with "@"
  bool fixed_pitch = false;
};

class IVarTagHost {
 public:
  virtual ~IVarTagHost() = default;

  // --- Always available ---

  // The engine's variable store; every result is written through it.
  virtual CVelmoraVariables& GetVariables() = 0;
  // The script encoding (encoding.h codes): how parameters and results are
  // encoded and how characters are counted.
  virtual int32_t GetScriptEncoding() = 0;
  // Reports a failure of `block` through the engine's reporter. `level` is
  // 1 error, 2 warning, 3 trace. `message` is UTF-8; the engine converts it
  // to the script encoding for Shift_JIS games before it is shown.
  virtual void ReportError(int32_t level, const CScriptBlock& block, std::string_view message) = 0;
  // The engine's generator, seeded once at engine construction with the
  // current time in seconds. The tag draws from it and never reseeds it.
  virtual std::mt19937& GetRandomGenerator() = 0;
  // Seconds since 1970-01-01 UTC.
  virtual int64_t GetCurrentUnixTime() = 0;
  // `unixtime` as local broken-down time (tm_year counts from 1900, tm_mon
  // from 0); nullopt when the system cannot represent it.
  virtual std::optional<std::tm> ToLocalTime(int64_t unixtime) = 0;
  // The factory of data-set file handles (magic paths, loose files, packs);
  // null only in hosts without data.
  virtual std::shared_ptr<CFileFactory> GetFileFactory() = 0;
  // Whether `name` (an engine name, relative names resolving against the
  // save folder `SaveDataPath`) is a regular file that can be opened.
  virtual bool IsSaveFolderFile(std::string_view name) = 0;
  // The last-modification time of such a file as local broken-down time;
  // nullopt when it does not exist.
  virtual std::optional<std::tm> GetSaveFolderFileTime(std::string_view name) = 0;
  // The start-up argument map `ApplicationArguments`.
  virtual std::map<std::string, std::string> GetApplicationArguments() = 0;

  // --- Subsystems that may not exist yet. Each answers "not available"
  // (nullopt, false, empty) until a host that has the subsystem overrides
  // it, and the operation then writes nothing. ---

  // Game screen size and window state.
  virtual std::optional<CScreenState> GetScreenState() { return std::nullopt; }
  // The current message layer's text area; nullopt without message layers.
  virtual std::optional<CMessageLayerMetrics> GetMessageLayerMetrics() { return std::nullopt; }
  // The script text of the tags recorded for message layer `id` (with
  // `all_font` its font tags first); nullopt when there is no such layer.
  virtual std::optional<std::vector<std::string>> GetMessageLayerTags(std::string_view id,
                                                                      bool all_font) {
    return std::nullopt;
  }
  // The number of backlog pages; nullopt without a backlog.
  virtual std::optional<int32_t> GetBacklogSize() { return std::nullopt; }
  // As GetMessageLayerTags for backlog page `page` (0 <= page < size).
  virtual std::optional<std::vector<std::string>> GetBacklogTags(int32_t page, bool all_font) {
    return std::nullopt;
  }
  // Whether the layer tree exists; the two layer queries are asked only
  // when it does.
  virtual bool IsLayerTreeAvailable() { return false; }
  // The layer with that dotted id; nullopt when it does not exist.
  virtual std::optional<CLayerInfo> FindLayer(std::string_view id) { return std::nullopt; }
  // Every layer in listing order.
  virtual std::vector<CLayerInfo> ListLayers() { return {}; }
  // Whether the sound manager exists; the three sound queries are asked
  // only when it does.
  virtual bool IsSoundAvailable() { return false; }
  virtual CSoundInfo GetMusicInfo() { return {}; }
  // The sound-effect channel with that id; nullopt when there is none.
  virtual std::optional<CSoundInfo> FindSoundEffect(std::string_view id) { return std::nullopt; }
  // Every sound-effect channel in order.
  virtual std::vector<CSoundInfo> ListSoundEffects() { return {}; }
  // Installed font families able to show Japanese text, in any order and
  // possibly repeated; nullopt without a font subsystem.
  virtual std::optional<std::vector<CFontFamily>> GetFontFamilies() { return std::nullopt; }
};

}  // namespace velmora
