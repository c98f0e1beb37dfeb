// PNG reading and writing through libpng. libpng reports errors by longjmp,
// so the functions that call it keep only plain locals between the setjmp and
// the calls that may jump (no destructors are skipped).

#include "graphics/png.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "storage/file.h"
#include "storage/file_system.h"

namespace velmora {

namespace {

// Whether every chunk up to IEND lies inside the data. A chunk that claims
// more bytes than the file holds would make the decoder allocate its length
// before finding out, so such a file is refused before decoding.
bool ChunksFitTheData(const uint8_t* data, size_t size) {
  // Chunks start after the 8-byte signature; each has 12 bytes of framing (4 length, 4 type, 4
  // CRC) around its data. The only caller has already checked that size is at least 16, so the
  // subtraction cannot wrap.
  size_t position = 8;
  while (size - position >= 12) {
    const size_t length = (size_t{data[position]} << 24) | (size_t{data[position + 1]} << 16) |
                          (size_t{data[position + 2]} << 8) | data[position + 3];
    // Compared against the bytes left after the framing, so a length near 2^32 cannot overflow a
    // sum. E.g. size 100 at position 8 leaves 92 bytes: a length of 80 fits, 81 is refused.
    if (length > size - position - 12) return false;
    // IEND is recognised before the position moves, so its own framing is counted; bytes after
    // IEND are never examined.
    const bool end = std::memcmp(data + position + 4, "IEND", 4) == 0;
    position += 12 + length;
    if (end) return true;
  }
  // Running out of data before an IEND is a refusal as well.
  return false;
}

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Initial capacity reserved for the output vector in Save, to cut reallocations as OnWrite
// appends.
constexpr size_t kWriteBufferSize = 102400;

// What the libpng callbacks share: the input bytes and the error text.
struct CPngIo {
  // Read side: data and size bound the input, position is the next byte to hand to libpng and
  // stays at most size.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  // Write side: the vector OnWrite appends to; null while reading.
  std::vector<uint8_t>* out = nullptr;
  // Filled by OnError or the decoder; left empty when a failure has no text, which Decode then
  // reports as out of memory.
  char message[96] = {};
};

// Both the read and the write structs get the CPngIo as their io pointer, so each callback reaches
// the shared state through this.
CPngIo& Io(png_structp png) { return *static_cast<CPngIo*>(png_get_io_ptr(png)); }

// Copies the libpng message, truncated to the buffer, and jumps back to the setjmp in DecodeRows
// or EncodeRows; it never returns to libpng.
void OnError(png_structp png, png_const_charp message) {
  auto* io = static_cast<CPngIo*>(png_get_error_ptr(png));
  std::snprintf(io->message, sizeof io->message, "PNG: %s", message);
  png_longjmp(png, 1);
}
// Warnings are dropped and do not stop decoding.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t count) {
  CPngIo& io = Io(png);
  // A request past the end raises a libpng error, which jumps out through OnError instead of
  // returning short data.
  if (count > io.size - io.position) png_error(png, "file is truncated");
  std::memcpy(out, io.data + io.position, count);
  io.position += count;
}
void OnWrite(png_structp png, png_bytep bytes, size_t count) {
  Io(png).out->insert(Io(png).out->end(), bytes, bytes + count);
}
void OnFlush(png_structp) {}

// Expands palette indexes into B, G, R, A pixels (A = 255 without tRNS).
// True when an index lies beyond the palette.
bool ExpandPalette(png_structp png, png_infop info, const CSurface& indexes, ISurface& surface) {
  // A missing PLTE or tRNS leaves these null and zero, which the table loop handles.
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  png_bytep alphas = nullptr;
  int alpha_count = 0;
  png_get_tRNS(png, info, &alphas, &alpha_count, nullptr);
  // Built for all 256 byte values so any index can be looked up; entries past the palette are 0
  // and caught below. E.g. red 10, green 20, blue 30 with tRNS alpha 128 gives 0x800A141E, which
  // memcpy writes as B, G, R, A on a little-endian host.
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    const uint32_t alpha = i < alpha_count ? alphas[i] : 0xFF;
    table[i] = i < entries ? (alpha << 24) | (uint32_t{palette[i].red} << 16) |
                                 (uint32_t{palette[i].green} << 8) | palette[i].blue
                           : 0;
  }
  const int32_t width = surface.GetWidth();
  for (int32_t y = 0; y < surface.GetHeight(); ++y) {
    const uint8_t* in = indexes.GetRow(y);
    uint8_t* out = surface.GetRow(y);
    // The largest index of a row is tracked so the range check costs one comparison per row; the
    // row is fully written before the check.
    uint8_t highest = 0;
    for (int32_t x = 0; x < width; ++x) {
      highest = std::max(highest, in[x]);
      std::memcpy(out + x * 4, &table[in[x]], 4);
    }
    if (highest >= entries) return true;
  }
  return false;
}

// The decode proper. Answers true on failure with io.message set.
bool DecodeRows(png_structp png, png_infop info, ISurface& surface, CSurface& indexes,
                CPngIo& io) {
  // setjmp answers non-zero when OnError jumps back; io.message then holds the text.
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_read_fn(png, &io, OnRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int color_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Grey stays one byte per pixel; every other colour type is converted to four bytes per pixel
  // below.
  int32_t format = kFormatGrey;
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
      break;
    case PNG_COLOR_TYPE_RGB:
      // RGB gains a 0xFF fourth byte so its rows match the four-byte opaque layout.
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      format = kFormatOpaque;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      // Read as one index byte per pixel and expanded here, so that indexes
      // beyond the palette are caught.
      if (depth < 8) png_set_packing(png);
      // A tRNS chunk gives the palette alpha values, so the result keeps an alpha channel;
      // otherwise every table alpha is 255.
      format = png_get_valid(png, info, PNG_INFO_tRNS) != 0 ? kFormatAlpha : kFormatOpaque;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      // Grey with alpha is widened to RGBA to fit the four-byte alpha layout.
      png_set_gray_to_rgb(png);
      format = kFormatAlpha;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      format = kFormatAlpha;
      break;
    default:
      std::snprintf(io.message, sizeof io.message, "PNG: unknown colour type");
      return true;
  }
  // Samples are reduced to 8 bits, since each surface channel is one byte.
  if (depth == 16) png_set_strip_16(png);
  // libpng delivers R, G, B; the swap gives the B, G, R byte order of the surfaces.
  if (format != kFormatGrey) png_set_bgr(png);
  // For Adam7 interlacing libpng needs several passes over every row, each adding pixels into the
  // same row buffers; a non-interlaced image takes one pass.
  const int passes = png_set_interlace_handling(png);
  // Applies the transformations so that png_get_rowbytes below reports the transformed row size.
  png_read_update_info(png, info);
  // Dimensions beyond int32_t are refused before the cast; Create answers true when the surface
  // cannot be made.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
      surface.Create(static_cast<int32_t>(width), static_cast<int32_t>(height), format,
                     kSurfaceWritesEveryPixel)) {
    std::snprintf(io.message, sizeof io.message, "PNG: image too large");
    return true;
  }
  const bool palette = color_type == PNG_COLOR_TYPE_PALETTE;
  // A palette image is read into a one-byte grey surface of indexes and expanded afterwards; other
  // images are read straight into the target.
  ISurface& rows = palette ? static_cast<ISurface&>(indexes) : surface;
  if (palette && indexes.Create(surface.GetWidth(), surface.GetHeight(), kFormatGrey, 0)) {
    std::snprintf(io.message, sizeof io.message, "PNG: image too large");
    return true;
  }
  // Rows are read directly into surface memory, so libpng's row must be exactly one pitch. E.g. a
  // 10-pixel RGB row with the filler is 40 bytes and must meet a 40-byte pitch.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(rows.GetPitch())) {
    std::snprintf(io.message, sizeof io.message, "PNG: unexpected row size");
    return true;
  }
  surface.Lock();
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rows.GetRow(static_cast<int32_t>(y)), nullptr);
    }
  }
  // Expansion waits until all passes are done, since interlaced rows are incomplete until the last
  // one.
  if (palette && ExpandPalette(png, info, indexes, surface)) {
    std::snprintf(io.message, sizeof io.message, "PNG: palette index out of range");
    return true;
  }
  surface.ExtendEdges();
  return false;
}

bool EncodeRows(png_structp png, png_infop info, const ISurface& surface, CPngIo& io,
                png_textp texts, int text_count) {
  // Jumps back here on a libpng error; Save then clears the partial output.
  if (setjmp(png_jmpbuf(png))) return true;
  png_set_write_fn(png, &io, OnWrite, OnFlush);
  const int32_t format = surface.GetFormat();
  // Mirrors the reader: 0 grey, 1 RGB, anything else (only 2 after Save's range check) RGBA.
  const int color_type = format == kFormatGrey     ? PNG_COLOR_TYPE_GRAY
                         : format == kFormatOpaque ? PNG_COLOR_TYPE_RGB
                                                   : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.GetWidth()),
               static_cast<png_uint_32>(surface.GetHeight()), 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // The png_text entries point into the caller's strings, which stay alive until Save returns.
  if (text_count > 0) png_set_text(png, info, texts, text_count);
  png_write_info(png, info);
  // Row data is B, G, R, so it is swapped back; for opaque surfaces the fourth byte of each pixel
  // is dropped.
  if (format != kFormatGrey) png_set_bgr(png);
  if (format == kFormatOpaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < surface.GetHeight(); ++y) {
    png_write_row(png, surface.GetRow(y));
  }
  png_write_end(png, info);
  return false;
}

// Reads a chunk length, most significant byte first.
uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

void CPng::GetExtensions(std::vector<std::string>& extensions) const {
  // Appends rather than replacing, so several loaders can fill one list.
  extensions.insert(extensions.end(), {"png", "PNG"});
}

bool CPng::Load(ISurface& surface, CFile& file, std::string* error) {
  std::vector<uint8_t> bytes;
  // The whole file is read into memory; decoding then works on the byte buffer.
  if (ReadWholeFile(file, bytes)) return LoadFailed(error, "PNG: cannot read the file");
  return Decode(surface, bytes.data(), bytes.size(), error);
}

bool CPng::Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) {
  // Sixteen bytes cover the signature, the first chunk length and the type at offset 12, which
  // must be IHDR.
  if (size < 16 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) {
    return LoadFailed(error, "PNG: not a PNG file");
  }
  if (!ChunksFitTheData(data, size)) {
    return LoadFailed(error, "PNG: a chunk runs past the end of the file");
  }
  CPngIo io;
  io.data = data;
  io.size = size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (png == nullptr) return LoadFailed(error, "PNG: out of memory");
  png_infop info = png_create_info_struct(png);
  // Created here rather than in DecodeRows so that a longjmp never skips its destructor.
  CSurface indexes;
  bool failed = info == nullptr;
  if (!failed) failed = DecodeRows(png, info, surface, indexes, io);
  // Destroyed on every path; info is passed only if it was created.
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  // An empty message covers failures with no text, such as info not being created.
  if (failed && error != nullptr) *error = io.message[0] != 0 ? io.message : "PNG: out of memory";
  return failed;
}

bool CPng::ReadComments(CFile& file, Comments& comments) {
  std::vector<uint8_t> bytes;
  // True if the file cannot be read; otherwise the result of scanning its bytes.
  return ReadWholeFile(file, bytes) || ReadComments(bytes.data(), bytes.size(), comments);
}

bool CPng::ReadComments(const uint8_t* data, size_t size, Comments& comments) {
  // Unlike Decode this needs no IHDR and no libpng: chunks are walked by hand and CRCs are not
  // verified.
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
  size_t at = 8;
  while (true) {
    // Each chunk needs its 8-byte length and type header; running out before IEND is a failure.
    if (size - at < 8) return true;
    const uint32_t length = ReadBigEndian32(data + at);
    const uint8_t* type = data + at + 4;
    at += 8;
    // IEND ends the walk successfully without its CRC bytes being checked.
    if (std::memcmp(type, "IEND", 4) == 0) return false;
    // The data and its 4-byte CRC must both fit; written as subtractions so a huge length cannot
    // wrap.
    if (length > size - at || size - at - length < 4) return true;
    if (std::memcmp(type, "tEXt", 4) == 0) {
      const char* text = reinterpret_cast<const char*>(data + at);
      // tEXt holds a keyword, a zero byte and the text; without a zero byte the whole chunk
      // becomes the keyword and the text is empty. E.g. Title, zero, Hi gives keyword Title and
      // text Hi.
      const void* zero = std::memchr(text, 0, length);
      const size_t keyword = zero != nullptr ? static_cast<const char*>(zero) - text : length;
      const size_t rest = keyword < length ? keyword + 1 : length;
      // A repeated keyword keeps the last chunk's text.
      comments[std::string(text, keyword)] = std::string(text + rest, length - rest);
    }
    at += length + 4;
  }
}

bool CPng::Save(const ISurface& surface, std::vector<uint8_t>& out, const Comments& comments) {
  out.clear();
  // Only formats 0 to 2 are encodable; a null first row means the surface has no pixels.
  if (surface.GetFormat() < 0 || surface.GetFormat() > 2 || surface.GetRow(0) == nullptr) {
    return true;
  }
  out.reserve(kWriteBufferSize);
  std::vector<png_text> texts(comments.size());
  size_t index = 0;
  for (const auto& [keyword, text] : comments) {
    png_text& entry = texts[index++];
    // Zeroed so the fields not set below start empty.
    std::memset(&entry, 0, sizeof entry);
    entry.compression = PNG_TEXT_COMPRESSION_NONE;
    entry.key = const_cast<char*>(keyword.c_str());
    entry.text = const_cast<char*>(text.c_str());
    entry.text_length = text.size();
  }
  CPngIo io;
  io.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (png == nullptr) return true;
  png_infop info = png_create_info_struct(png);
  bool failed = info == nullptr;
  if (!failed) {
    failed = EncodeRows(png, info, surface, io, texts.data(), static_cast<int>(texts.size()));
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // A failed encode leaves no partial bytes in out.
  if (failed) out.clear();
  return failed;
}

bool CPng::SaveFile(const ISurface& surface, std::string_view path, int32_t encoding,
                    const Comments& comments) {
  std::vector<uint8_t> bytes;
  // The file is written only when encoding succeeded.
  return Save(surface, bytes, comments) ||
         WriteFileReplacing(path, bytes.data(), bytes.size(), encoding);
}

}  // namespace velmora
