#include "graphics/screenshot_tags.h"

#include <vector>

#include "graphics/png.h"
#include "graphics/stage.h"
#include "graphics/surface_manager.h"
#include "layers/save_file_name.h"
#include "storage/file_system.h"

namespace velmora {

namespace {

constexpr const char* kBadParameter = "不正なパラメータです。";
constexpr const char* kNoScreenshot = "takessタグを実行せずにsavessタグが実行されました。";
constexpr const char* kBadFileName = "保存するファイル名「%s」が不正です。";

}  // namespace

CScreenshotTags::CScreenshotTags(IEngineContext& engine, std::shared_ptr<CStage> stage,
                                 std::shared_ptr<CSurfaceManager> surfaces)
    : m_engine(engine), m_stage(std::move(stage)), m_surfaces(std::move(surfaces)) {}

void CScreenshotTags::Register() {
  std::weak_ptr<CScreenshotTags> weak = weak_from_this();
  m_engine.RegisterTag("takess", [weak](const CScriptBlock&, bool) {
    if (auto self = weak.lock()) self->m_stage->TakeScreenshot();
  });
  m_engine.RegisterTag("savess", [weak](const CScriptBlock& block, bool) {
    if (auto self = weak.lock()) self->Save(block);
  });
}

void CScreenshotTags::Save(const CScriptBlock& block) {
  const int32_t width = block.Has("width") ? block.GetInt("width") : m_stage->GetGameWidth();
  const int32_t height = block.Has("height") ? block.GetInt("height") : m_stage->GetGameHeight();
  // A picture larger than any surface may be is refused like a size below 1.
  if (width < 1 || height < 1 || int64_t{width} * height > kMaxSurfacePixels) {
    m_engine.ReportTagErrorText(1, block, kBadParameter);
    return;
  }
  const std::shared_ptr<CSurface> picture = m_stage->GetScreenshot(width, height);
  if (!picture) {
    m_engine.ReportTagErrorText(1, block, kNoScreenshot);
    return;
  }
  const std::string& file = block.GetString("file");
  const std::string name = SaveFileName(file, m_engine.GetEncoding());
  if (name.empty()) {
    m_engine.ReportTagError(1, block, kBadFileName, file.c_str());
    return;
  }
  std::vector<uint8_t> png;
  png.reserve(102400);
  if (CPng::Save(*picture, png)) return;
  // Written as lysave writes; a file that cannot be written is not reported.
  std::string folder = m_engine.GetSaveFolder();
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  WriteFileReplacing(folder + name, png.data(), png.size(), kEncodingUtf8);
  // A cached image of that name would show the old picture; a layer can load
  // the file only by its path in the save folder, so that name goes too.
  if (m_surfaces) {
    m_surfaces->Purge(file);
    m_surfaces->Purge(folder + name);
  }
}

}  // namespace velmora
