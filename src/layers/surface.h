#pragma once
// ISurface: a rectangle of pixels in one of three formats, and CSurface, its
// memory implementation over one heap block. Header only, so that libraries
// below graphics (layers) can hold and read surfaces without linking it.
//
// Formats: 0 one grey/alpha byte per pixel; 1 B, G, R, X (X = 255, opaque);
// 2 B, G, R, A with straight alpha. A 32-bit pixel is one little-endian word
// 0xAARRGGBB. Rows run top to bottom, `width` pixels each, without padding.

#include <cstdint>
#include <cstring>
#include <memory>

namespace velmora {

inline constexpr int32_t kFormatGrey = 0;
inline constexpr int32_t kFormatOpaque = 1;
inline constexpr int32_t kFormatAlpha = 2;
// Flag bit of Create: the surface is a render target.
inline constexpr int32_t kSurfaceRenderTarget = 1;
// Flag bit of Create, not kept: the caller writes every pixel before
// anything reads them, so the new pixels are left as they are. Without it
// a new surface is cleared to zero, so that a pixel nobody wrote never
// shows whatever the memory held (and pictures never depend on the build).
inline constexpr int32_t kSurfaceWritesEveryPixel = 0x100;
// The most pixels one surface may hold. Image headers claiming more are
// refused before anything is allocated, so a hostile file cannot exhaust
// memory (64 Mi pixels, 256 MiB at four bytes).
inline constexpr int64_t kMaxSurfacePixels = int64_t{1} << 26;

class ISurface {
 public:
  virtual ~ISurface() = default;

  // Frees old pixels and allocates width x height pixels, cleared to zero
  // unless `flags` has kSurfaceWritesEveryPixel. True on failure: a format above 2, a negative size or more than
  // kMaxSurfacePixels pixels (nothing is allocated then).
  virtual bool Create(int32_t width, int32_t height, int32_t format, int32_t flags) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual int32_t GetFormat() const = 0;
  virtual int32_t GetFlags() const = 0;
  // The allocated storage; may be larger than the image for textures.
  virtual int32_t GetStorageWidth() const = 0;
  virtual int32_t GetStorageHeight() const = 0;
  virtual int32_t GetBytesPerPixel() const = 0;
  virtual int32_t GetPitch() const = 0;
  // Bytes of the pixels; the surface cache counts this.
  virtual int64_t GetByteSize() const = 0;
  virtual void Lock() = 0;
  // Row y, or null when there are no pixels, y is outside or the format is
  // unknown.
  virtual uint8_t* GetRow(int32_t y) = 0;
  virtual const uint8_t* GetRow(int32_t y) const = 0;
  // The pixel value (1 or 4 bytes) at (x, y); -1 when there is no such pixel.
  virtual int64_t GetPixel(int32_t x, int32_t y) const = 0;
  // Every pixel = value (the low byte for format 0).
  virtual void Fill(uint32_t value) = 0;
  // Every byte = 0.
  virtual void Clear() = 0;
  // When the storage is larger than the image, repeats the last column and
  // row into the next one (so filtered sampling does not bleed).
  virtual void ExtendEdges() = 0;
};

using SurfacePtr = std::shared_ptr<ISurface>;

class CSurface : public ISurface {
 public:
  CSurface() = default;
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  static int32_t BytesPerPixel(int32_t format) { return format == kFormatGrey ? 1 : 4; }

  bool Create(int32_t width, int32_t height, int32_t format, int32_t flags) override {
    m_pixels.reset();
    m_width = m_height = 0;
    if (format < 0 || format > 2 || width < 0 || height < 0 ||
        int64_t{width} * height > kMaxSurfacePixels) {
      return true;
    }
    m_width = width;
    m_height = height;
    m_format = format;
    m_flags = flags & ~kSurfaceWritesEveryPixel;
    const auto size = static_cast<size_t>(GetByteSize());
    if (size == 0) return false;
    if (flags & kSurfaceWritesEveryPixel) {
      m_pixels = std::make_unique_for_overwrite<uint8_t[]>(size);
    } else {
      m_pixels = std::make_unique<uint8_t[]>(size);
    }
    return false;
  }
  int32_t GetWidth() const override { return m_width; }
  int32_t GetHeight() const override { return m_height; }
  int32_t GetFormat() const override { return m_format; }
  int32_t GetFlags() const override { return m_flags; }
  int32_t GetStorageWidth() const override { return m_width; }
  int32_t GetStorageHeight() const override { return m_height; }
  int32_t GetBytesPerPixel() const override { return BytesPerPixel(m_format); }
  int32_t GetPitch() const override { return BytesPerPixel(m_format) * m_width; }
  int64_t GetByteSize() const override { return int64_t{GetPitch()} * m_height; }
  void Lock() override {}
  uint8_t* GetRow(int32_t y) override {
    if (!m_pixels || y < 0 || y >= m_height) return nullptr;
    return m_pixels.get() + int64_t{y} * GetPitch();
  }
  const uint8_t* GetRow(int32_t y) const override {
    if (!m_pixels || y < 0 || y >= m_height) return nullptr;
    return m_pixels.get() + int64_t{y} * GetPitch();
  }
  int64_t GetPixel(int32_t x, int32_t y) const override {
    const uint8_t* row = GetRow(y);
    if (row == nullptr || x < 0 || x >= m_width) return -1;
    if (m_format == kFormatGrey) return row[x];
    uint32_t value;
    std::memcpy(&value, row + int64_t{x} * 4, 4);
    return value;
  }
  void Fill(uint32_t value) override {
    if (!m_pixels) return;
    const int64_t count = int64_t{m_width} * m_height;
    if (m_format == kFormatGrey) {
      std::memset(m_pixels.get(), static_cast<int>(value & 0xFF), static_cast<size_t>(count));
      return;
    }
    uint8_t* out = m_pixels.get();
    for (int64_t i = 0; i < count; ++i) std::memcpy(out + i * 4, &value, 4);
  }
  void Clear() override {
    if (m_pixels) std::memset(m_pixels.get(), 0, static_cast<size_t>(GetByteSize()));
  }
  // Storage equals the image here: nothing to extend.
  void ExtendEdges() override {}

  // The pixels as one block (null when empty).
  uint8_t* GetData() { return m_pixels.get(); }
  const uint8_t* GetData() const { return m_pixels.get(); }

 private:
  std::unique_ptr<uint8_t[]> m_pixels;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_format = kFormatAlpha;
  int32_t m_flags = 0;
};

}  // namespace velmora
