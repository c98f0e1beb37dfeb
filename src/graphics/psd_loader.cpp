/*
 * Decodes Photoshop files limited to 8-bit RGB with three or four channels, either as the merged
 * image into one surface (Decode) or as separately placed layers (LoadLayers). Every read goes
 * through CReader, whose sticky failure flag lets a run of reads be checked once at the end. Both
 * paths read the header and its two skipped sections first, and check sizes against the remaining
 * bytes and the pixel cap before any surface is allocated. Each channel plane, raw or PackBits, is
 * written into one byte of every pixel: red into byte 2, green 1, blue 0, alpha 3.
 */
#include "graphics/psd_loader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

// A bounds-checked big-endian reader; every read past the end sets `failed`
// and answers 0.
class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // m_at never exceeds m_size, since Fail moves it to the end, so the subtraction cannot wrap and
  // a huge count simply fails.
  bool Has(size_t count) const { return count <= m_size - m_at; }
  bool Skip(size_t count) {
    // Answers true on failure like the rest of the file; a failed skip leaves the reader at its
    // end.
    if (!Has(count)) return Fail();
    m_at += count;
    return false;
  }
  // Past the end these answer 0 and set the failure flag, so callers may read several fields and
  // test Failed once.
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  bool Bytes(void* out, size_t count) {
    if (!Has(count)) return Fail();
    std::memcpy(out, m_data + m_at, count);
    m_at += count;
    return false;
  }
  // Skips a section prefixed by its 4-byte length.
  bool SkipSection() {
    const uint32_t length = U32();
    // A failed length read leaves nothing to skip; a length beyond the data fails the reader.
    return m_failed || Skip(length);
  }
  const uint8_t* Here() const { return m_data + m_at; }
  size_t Position() const { return m_at; }
  size_t Size() const { return m_size; }
  bool Failed() const { return m_failed; }
  // Moving to the end makes every later Has on a nonzero count fail too, so reading stops after
  // the first error.
  bool Fail() {
    m_failed = true;
    m_at = m_size;
    return true;
  }

 private:
  uint64_t Take(size_t count) {
    if (!Has(count)) {
      Fail();
      return 0;
    }
    uint64_t value = 0;
    // Assembles most significant byte first: bytes 01 02 give 258.
    for (size_t i = 0; i < count; ++i) value = (value << 8) | m_data[m_at + i];
    m_at += count;
    return value;
  }

  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  bool m_failed = false;
};

struct CHeader {
  int32_t channels = 0;
  int32_t width = 0;
  int32_t height = 0;
};

const char* ReadHeader(CReader& in, CHeader& header) {
  char signature[4] = {};
  in.Bytes(signature, 4);
  // The four signature bytes must read 8BPS.
  if (in.Failed() || std::memcmp(signature, "8BPS", 4) != 0) return "PSD: not a PSD file";
  in.Skip(8);  // version and reserved
  // Fields in file order: channels, height, width, depth, colour mode; failures are checked once
  // after all of them.
  header.channels = in.U16();
  const uint32_t height = in.U32();
  const uint32_t width = in.U32();
  const uint16_t depth = in.U16();
  const uint16_t mode = in.U16();
  if (in.Failed()) return "PSD: file is truncated";
  if (header.channels != 3 && header.channels != 4) return "PSD: not three or four channels";
  // Other depths and modes are refused, so later code can assume one byte per sample and colour
  // planes in R, G, B order.
  if (depth != 8 || mode != 3) return "PSD: not 8-bit RGB";
  // Width and height must fit int32_t and their product the pixel cap; the product is taken in 64
  // bits, since 65536 by 65536 is already 2^32.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      uint64_t{width} * height > static_cast<uint64_t>(kMaxSurfacePixels)) {
    return "PSD: image too large";
  }
  header.width = static_cast<int32_t>(width);
  header.height = static_cast<int32_t>(height);
  // Each section is a 4-byte length then its bytes; only the length is needed to pass it.
  in.SkipSection();  // colour mode data
  in.SkipSection();  // image resources
  return in.Failed() ? "PSD: file is truncated" : nullptr;
}

// Decodes one PackBits row of `count` coded bytes into `width` samples
// written every `stride` bytes. Never reads or writes beyond either end.
void UnpackRow(const uint8_t* in, size_t count, uint8_t* out, int32_t width, int32_t stride) {
  size_t at = 0;
  int32_t x = 0;
  while (at < count && x < width) {
    const uint8_t h = in[at++];
    if (h < 128) {
      // A literal run of h + 1 bytes, cut to the coded bytes and the samples left; the full h + 1
      // is still added to at, which ends the loop if it passes count.
      const size_t run = std::min<size_t>({size_t{h} + 1, count - at, size_t(width - x)});
      for (size_t i = 0; i < run; ++i) out[(x++) * stride] = in[at + i];
      at += size_t{h} + 1;
    } else if (h > 128) {
      // A repeat header with no value byte after it ends the row.
      if (at >= count) break;
      const uint8_t value = in[at++];
      // h above 128 repeats the value 257 - h times, e.g. 253 gives 4 copies; 128 is read and
      // ignored.
      const int32_t run = std::min(257 - h, width - x);
      for (int32_t i = 0; i < run; ++i) out[(x++) * stride] = value;
    }
  }
}

// Reads one plane (raw, or RLE with its row counts) into byte `byte` of
// every pixel of `surface`. The RLE row counts of all planes come first in
// the merged image, so `counts` points at this plane's counts there;
// otherwise (null) they are read from `in`.
bool ReadPlane(CReader& in, bool rle, const uint8_t* counts, ISurface& surface, int32_t byte) {
  const int32_t width = surface.GetWidth();
  const int32_t height = surface.GetHeight();
  // Samples go every stride bytes starting at byte, so one plane fills one channel of interleaved
  // pixels.
  const int32_t stride = surface.GetBytesPerPixel();
  if (!rle) {
    // The whole plane is checked before any row, so the skips in the loop cannot fail.
    if (!in.Has(size_t(width) * size_t(height))) return in.Fail();
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = in.Here();
      uint8_t* out = surface.GetRow(y) + byte;
      for (int32_t x = 0; x < width; ++x) out[x * stride] = row[x];
      in.Skip(size_t(width));
    }
    return false;
  }
  if (counts == nullptr) {
    if (!in.Has(size_t(height) * 2)) return in.Fail();
    counts = in.Here();
    in.Skip(size_t(height) * 2);
  }
  for (int32_t y = 0; y < height; ++y) {
    // Each row has a two-byte big-endian coded length.
    const size_t count = (size_t{counts[y * 2]} << 8) | counts[y * 2 + 1];
    // A row whose coded length runs past the data fails the plane; rows before it stay written.
    if (!in.Has(count)) return in.Fail();
    // UnpackRow stops at width, so a short row leaves the preset fill bytes.
    UnpackRow(in.Here(), count, surface.GetRow(y) + byte, width, stride);
    in.Skip(count);
  }
  return false;
}

// Restores colours matted against white; an alpha plane with no non-zero
// byte was not transparency, so it becomes opaque.
void Unmatte(ISurface& surface) {
  // Colours were stored blended with white; the inverse is 255 + (c - 255) / alpha with alpha
  // scaled by 256. E.g. c = 128 at a = 128 gives 255 + (-127 * 256) / 128 = 1.
  bool any_alpha = false;
  for (int32_t y = 0; y < surface.GetHeight(); ++y) {
    uint8_t* p = surface.GetRow(y);
    for (int32_t x = 0; x < surface.GetWidth(); ++x, p += 4) {
      const int a = p[3];
      if (a != 0) any_alpha = true;
      // Fully transparent and fully opaque pixels keep their colour.
      if (a == 0 || a == 255) continue;
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::clamp(255 + ((p[i] - 255) * 256) / a, 0, 255));
    }
  }
  // Any non-zero alpha keeps the plane; only an all-zero plane is overwritten with 255.
  if (any_alpha) return;
  for (int32_t y = 0; y < surface.GetHeight(); ++y) {
    uint8_t* p = surface.GetRow(y);
    for (int32_t x = 0; x < surface.GetWidth(); ++x) p[x * 4 + 3] = 255;
  }
}

struct CChannel {
  // Read as signed: 0 to 2 are colour planes, -1 alpha. length covers the plane's two-byte
  // compression field and its data.
  int32_t id = 0;
  uint32_t length = 0;
};

struct CRecord {
  CPsdLayer layer;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<CChannel> channels;
};

const char* ReadRecord(CReader& in, CRecord& record) {
  // Read as top, left, bottom, right; the differences are taken in 64 bits so opposite extremes
  // cannot overflow.
  const int32_t top = static_cast<int32_t>(in.U32());
  const int32_t left = static_cast<int32_t>(in.U32());
  const int32_t bottom = static_cast<int32_t>(in.U32());
  const int32_t right = static_cast<int32_t>(in.U32());
  const int64_t width = int64_t{right} - left;
  const int64_t height = int64_t{bottom} - top;
  // An empty rectangle passes with width or height 0; such a layer gets no surface.
  if (width < 0 || height < 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      width * height > kMaxSurfacePixels) {
    return "PSD: bad layer size";
  }
  record.layer.left = left;
  record.layer.top = top;
  record.width = static_cast<int32_t>(width);
  record.height = static_cast<int32_t>(height);
  const uint16_t count = in.U16();
  for (uint16_t i = 0; i < count && !in.Failed(); ++i) {
    CChannel channel;
    // Ids are signed 16-bit, so 0xFFFF reads as -1.
    channel.id = static_cast<int16_t>(in.U16());
    channel.length = in.U32();
    if (channel.id == -2) return "PSD: user masks are not supported";
    record.channels.push_back(channel);
  }
  in.Skip(4);  // blend signature
  char key[4] = {};
  in.Bytes(key, 4);
  // Only these two keys map to modes 4 and 2; any other blend key gives mode 0.
  record.layer.mode = std::memcmp(key, "scrn", 4) == 0   ? 4
                      : std::memcmp(key, "mul ", 4) == 0 ? 2
                                                         : 0;
  // Opacity 0 to 255 becomes 0.0 to 1.0, e.g. 128 gives about 0.502.
  record.layer.alpha = in.U8() / 255.0;
  in.Skip(3);  // clipping, flags, filler
  const uint32_t extra = in.U32();
  // The extra length is checked against what remains before end is computed, so end stays within
  // the data.
  if (in.Failed() || !in.Has(extra)) return "PSD: file is truncated";
  const size_t end = in.Position() + extra;
  in.SkipSection();  // layer mask data
  in.SkipSection();  // blending ranges
  const uint8_t name_length = in.U8();
  // The name is copied without advancing; the skip to end passes over it.
  if (in.Has(name_length)) record.layer.name.assign(reinterpret_cast<const char*>(in.Here()), name_length);
  // The rest (name padding, additional layer information) ends where the
  // extra data ends.
  if (in.Failed() || in.Position() > end) return "PSD: file is truncated";
  // Everything left inside the extra data is passed over in one skip.
  in.Skip(end - in.Position());
  return nullptr;
}

const char* ReadLayerPixels(CReader& in, CRecord& record) {
  // Refuse before allocating when the file cannot hold the channels.
  uint64_t total = 0;
  // Summed in 64 bits so many large channel lengths cannot wrap.
  for (const CChannel& channel : record.channels) total += channel.length;
  if (!in.Has(total)) return "PSD: channel data beyond the end of the file";
  if (record.width > 0 && record.height > 0) {
    // Four or more channels, or an alpha channel among them, give the layer an alpha surface.
    const bool alpha = record.channels.size() >= 4 ||
                       std::any_of(record.channels.begin(), record.channels.end(),
                                   [](const CChannel& c) { return c.id == -1; });
    auto surface = std::make_shared<CSurface>();
    if (surface->Create(record.width, record.height, alpha ? kFormatAlpha : kFormatOpaque, 0)) {
      return "PSD: image too large";
    }
    // Preset to opaque black so pixels no channel writes stay defined.
    surface->Fill(0xFF000000);
    record.layer.surface = surface;
  }
  for (const CChannel& channel : record.channels) {
    if (!in.Has(channel.length)) return "PSD: channel data beyond the end of the file";
    // Each channel is decoded from its own reader bounded by its length, so a bad plane cannot
    // read into the next.
    CReader plane(in.Here(), channel.length);
    in.Skip(channel.length);
    const uint16_t compression = plane.U16();
    // A channel too short to hold the compression field is passed over.
    if (plane.Failed()) continue;  // an empty channel of an empty layer
    if (compression > 1) return "PSD: unknown compression";
    // Channels with ids outside -1 to 2, and layers without a surface, still had their data
    // skipped above.
    if (!record.layer.surface || channel.id < -1 || channel.id > 2) continue;
    // Red, green, blue (ids 0, 1, 2) go to bytes 2, 1, 0; alpha to byte 3.
    const int32_t byte = channel.id == -1 ? 3 : 2 - channel.id;
    if (ReadPlane(plane, compression == 1, nullptr, *record.layer.surface, byte)) {
      return "PSD: channel data beyond the end of the file";
    }
  }
  // Unmatting runs only when exactly four channels are present.
  if (record.layer.surface && record.channels.size() == 4) Unmatte(*record.layer.surface);
  return nullptr;
}

}  // namespace

void CPsdLoader::GetExtensions(std::vector<std::string>& extensions) const {
  extensions.insert(extensions.end(), {"psd", "PSD"});
}

bool CPsdLoader::Load(ISurface& surface, CFile& file, std::string* error) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(file, bytes)) return LoadFailed(error, "PSD: cannot read the file");
  return Decode(surface, bytes.data(), bytes.size(), error);
}

bool CPsdLoader::Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) {
  CReader in(data, size);
  CHeader header;
  // ReadHeader answers a message on failure and null on success.
  if (const char* why = ReadHeader(in, header)) return LoadFailed(error, why);
  if (header.width == 0 || header.height == 0) return LoadFailed(error, "PSD: empty image");
  // The layer section is skipped; Decode reads the merged image that follows it.
  in.SkipSection();  // layer and mask information
  const uint16_t compression = in.U16();
  if (in.Failed()) return LoadFailed(error, "PSD: file is truncated");
  if (compression > 1) return LoadFailed(error, "PSD: unknown compression");
  const bool rle = compression == 1;
  const size_t plane_bytes = size_t(header.width) * size_t(header.height);
  // Refuse before allocating when the file cannot hold the planes.
  const size_t least = rle ? size_t(header.channels) * size_t(header.height) * 2
                           : size_t(header.channels) * plane_bytes;
  if (!in.Has(least)) return LoadFailed(error, "PSD: image data beyond the end of the file");
  // The counts are kept in place and each plane gets its share; the reader moves on to the coded
  // rows.
  const uint8_t* counts = rle ? in.Here() : nullptr;
  if (rle) in.Skip(least);
  if (surface.Create(header.width, header.height, header.channels == 4 ? kFormatAlpha : kFormatOpaque, 0)) {
    return LoadFailed(error, "PSD: image too large");
  }
  surface.Lock();
  // Preset before the planes so any sample the data does not reach stays opaque black.
  surface.Fill(0xFF000000);
  for (int32_t channel = 0; channel < header.channels; ++channel) {
    const uint8_t* plane_counts = rle ? counts + size_t(channel) * size_t(header.height) * 2 : nullptr;
    // Planes come in R, G, B, A order; channel 3 maps to byte 3, the others to 2 - channel.
    if (ReadPlane(in, rle, plane_counts, surface, channel == 3 ? 3 : 2 - channel)) {
      return LoadFailed(error, "PSD: image data beyond the end of the file");
    }
  }
  if (header.channels == 4) Unmatte(surface);
  surface.ExtendEdges();
  return false;
}

bool CPsdLoader::LoadLayers(const uint8_t* data, size_t size, int32_t& width, int32_t& height,
                            std::vector<CPsdLayer>& layers, std::string* error) {
  layers.clear();
  CReader in(data, size);
  CHeader header;
  if (const char* why = ReadHeader(in, header)) return LoadFailed(error, why);
  // width and height are set as soon as the header is read, even if a later step fails.
  width = header.width;
  height = header.height;
  in.Skip(8);  // lengths of the layer and mask section and of the layer information
  // The count may be stored negative; only its magnitude is used.
  const int32_t count = std::abs(static_cast<int16_t>(in.U16()));
  if (in.Failed()) return LoadFailed(error, "PSD: file is truncated");
  // All records come before any channel data, so they are read first and their pixels afterwards,
  // in the same order.
  std::vector<CRecord> records(static_cast<size_t>(count));
  // Each layer is held to the surface cap, and so are all of them together:
  // layers without channel data cost the file nothing but are allocated.
  int64_t pixels = 0;
  for (CRecord& record : records) {
    if (const char* why = ReadRecord(in, record)) return LoadFailed(error, why);
    pixels += int64_t{record.width} * record.height;
    if (pixels > kMaxSurfacePixels) return LoadFailed(error, "PSD: layers too large in total");
  }
  for (CRecord& record : records) {
    if (const char* why = ReadLayerPixels(in, record)) return LoadFailed(error, why);
    // Edges are extended only once a layer's pixels are final.
    if (record.layer.surface) record.layer.surface->ExtendEdges();
    layers.push_back(std::move(record.layer));
  }
  return false;
}

bool CPsdLoader::LoadLayers(CFile& file, int32_t& width, int32_t& height,
                            std::vector<CPsdLayer>& layers, std::string* error) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(file, bytes)) return LoadFailed(error, "PSD: cannot read the file");
  return LoadLayers(bytes.data(), bytes.size(), width, height, layers, error);
}

}  // namespace velmora
