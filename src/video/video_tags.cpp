/*
 * Handles the video tags. A video tag with an id opens the first candidate file, tries the MJA
 * decoder and then the Theora decoder on it, and sets the decoder that opens as a new picture
 * layer under that id at the root of the layer tree. The finish tags find a layer's decoder and
 * set or clear its finish action, which runs deferred.
 */
#include "video/video_tags.h"

#include <cstring>

#include "storage/file.h"
#include "storage/file_factory.h"
#include "video/mja.h"
#include "video/theora.h"

namespace velmora {

namespace {

// Whether the file is an Ogg stream (a Theora video, or its alpha video).
bool IsOggStream(CFile& file) {
  // The seek to the start comes first because both decoders have already read from the file; a
  // file of fewer than four bytes is not taken as Ogg.
  char magic[4] = {};
  return file.Seek(0, kSeekFromStart) == 0 && file.Read(magic, 4) == 4 &&
         std::memcmp(magic, "OggS", 4) == 0;
}

}  // namespace

void CVideoTags::Register() {
  m_engine.RegisterTag("video",
                       [this](const CScriptBlock& block, bool replaying) { Video(block, replaying); });
  m_engine.RegisterTag("setonvideofinish",
                       [this](const CScriptBlock& block, bool) { SetOnVideoFinish(block); });
  m_engine.RegisterTag("delonvideofinish",
                       [this](const CScriptBlock& block, bool) { DeleteOnVideoFinish(block); });
}

void CVideoTags::Video(const CScriptBlock& block, bool replaying) {
  if (block.Has("id")) {
    LayerVideo(block, replaying);
    return;
  }
  // Saying so beats a wait that nothing would end.
  m_engine.ReportTagError(1, block, kVideoWindowNotYet,
                          block.GetString("file").c_str());
}

std::shared_ptr<CFile> CVideoTags::OpenVideoFile(const std::string& name) const {
  const std::shared_ptr<CFileFactory>& files = m_engine.GetFiles();
  if (!files) return nullptr;
  // The bare name wins over name.mja and name.ogv; each try takes a new file object, and Open
  // returning false means the file opened.
  for (const char* extension : {"", ".mja", ".ogv"}) {
    std::shared_ptr<CFile> file = files->Create();
    if (file && !file->Open(name + extension)) return file;
  }
  return nullptr;
}

void CVideoTags::LayerVideo(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  ILayerFactory* factory = FactoryForNewLayer(m_engine, m_tree, block, id);
  if (factory == nullptr) return;
  std::shared_ptr<CFile> file = OpenVideoFile(block.GetString("file"));
  if (!file) {
    m_engine.ReportTagErrorText(1, block, kVideoFileNotFound);
    return;
  }
  SurfacePtr surface = factory->CreateSurface();
  if (!surface) {
    m_engine.ReportTagErrorText(1, block, kLayerNoRenderer);
    return;
  }
  IEngineContext* engine = &m_engine;
  const auto clock = [engine] { return engine->GetNow(); };
  // Any loop value but "0", even an empty one, turns looping on; without the attribute the video
  // plays once.
  const bool loop = block.Has("loop") && block.GetString("loop") != "0";
  std::shared_ptr<IVideoLayer> decoder = std::make_shared<CMja>(clock);
  std::string why;
  // Open returns true on failure, so Theora gets the same file and surface only when MJA refuses
  // them.
  if (decoder->Open(surface, file, loop, &why)) {
    // Headless runs never drop frames: their screenshots must repeat.
    decoder = std::make_shared<CTheora>(clock, !engine->IsWallClockVirtual());
    std::string theora_why;
    if (decoder->Open(surface, file, loop, &theora_why)) {
      m_engine.ReportTagErrorText(1, block, kVideoUnsupported);
      // Only one reason is logged: Theora's when the file starts with the Ogg signature, and MJA's
      // otherwise.
      m_engine.Log(3, "%s", (IsOggStream(*file) ? theora_why : why).c_str());
      return;
    }
  }
  if (block.Has("delaymargin")) decoder->SetDelayMargin(block.GetInt("delaymargin"));
  LayerPtr picture = factory->CreateLayer();
  if (!picture) {
    m_engine.ReportTagErrorText(1, block, kLayerNoRenderer);
    return;
  }
  picture->SetSurface(surface);
  // The anchor is the picture's centre, taken from the size the decoder gave the surface in Open.
  picture->SetAnchorX(static_cast<float>(surface->GetWidth()) / 2.0f);
  picture->SetAnchorY(static_cast<float>(surface->GetHeight()) / 2.0f);
  // Any older layer at this id is deleted first; outside replays the block becomes the id's
  // history.
  m_layer_tags.DeleteLayer(id, replaying);
  VelmoraLayerPtr layer = m_tree.MakeLayer(std::move(picture), true);
  layer->SetVideo(std::move(decoder));
  m_tree.GetRoot()->SetChild(id, std::move(layer));
  if (!replaying) m_tree.GetHistory().Replace(id, block);
}

std::shared_ptr<IVideoLayer> CVideoTags::FindVideo(const std::string& id) const {
  const LayerPtr layer = m_tree.Find(id);
  auto* velmora = dynamic_cast<CVelmoraLayer*>(layer.get());
  if (velmora == nullptr) return nullptr;
  return std::dynamic_pointer_cast<IVideoLayer>(velmora->GetVideo());
}

void CVideoTags::SetOnVideoFinish(const CScriptBlock& block) {
  const std::shared_ptr<IVideoLayer> video = FindVideo(block.GetString("id"));
  if (!video) return;
  auto handler = std::make_shared<CScriptBlock>(block);
  // A handler with a label but no file is bound to the script file that is current when the tag
  // runs.
  if (!handler->Has("file") && handler->Has("label")) {
    handler->SetString("file", m_engine.GetCurrentFile());
  }
  IEngineContext* engine = &m_engine;
  // The decoder ends while the layer is drawn; the handler runs at the
  // start of the next frame, outside the drawing of the tree it may change.
  video->SetOnFinish([engine, handler] {
    engine->Defer([engine, handler] { engine->RunEventHandler(*handler); });
  });
}

void CVideoTags::DeleteOnVideoFinish(const CScriptBlock& block) {
  if (const std::shared_ptr<IVideoLayer> video = FindVideo(block.GetString("id"))) {
    video->SetOnFinish(nullptr);
  }
}

}  // namespace velmora
