// JPEG decoding through libjpeg-turbo. libjpeg's default error handler ends
// the process; ours jumps back to the decode with the message instead. The
// functions between setjmp and the library calls keep only plain locals.

#include "graphics/jpg.h"

#include "layers/surface.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>

namespace velmora {

namespace {

// The decoder's own working memory, beside the surface it fills. Baseline
// files need a few rows; progressive ones keep every coefficient of the
// image (2 bytes a sample), so a file of a few hundred kilobytes could ask
// for hundreds of megabytes. A quarter of the largest surface's bytes.
constexpr long kMaxDecoderMemory = static_cast<long>(kMaxSurfacePixels);

struct CJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX + 8];
};

void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<CJpegError*>(info->err);
  const int code = info->err->msg_code;
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
    std::snprintf(error->message, sizeof error->message,
                  "JPEG: decoding needs more than %ld MB of working memory",
                  kMaxDecoderMemory >> 20);
    std::longjmp(error->jump, 1);
  }
  char text[JMSG_LENGTH_MAX] = {};
  (*info->err->format_message)(info, text);
  std::snprintf(error->message, sizeof error->message, "JPEG: %s", text);
  std::longjmp(error->jump, 1);
}
// Corrupt-data warnings are not fatal to libjpeg; treat them as failures so
// that a damaged file never shows half a picture.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA) OnError(info);
}

// Decodes into `surface` (format 0 for one component, else format 1, or
// format 2 when `alpha` is given: width x height grey samples). True on
// failure with error->message set.
bool DecodeInto(jpeg_decompress_struct& jpeg, CJpegError& error, const uint8_t* data,
                size_t size, ISurface& surface, const ISurface* alpha) {
  if (setjmp(error.jump)) return true;
  jpeg_create_decompress(&jpeg);
  // Beyond it libjpeg stops with "no backing store" instead of allocating.
  jpeg.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
  jpeg_read_header(&jpeg, TRUE);
  int32_t format;
  if (jpeg.num_components == 3) {
    jpeg.out_color_space = JCS_EXT_BGRA;  // the fourth byte is 0xFF
    format = alpha != nullptr ? kFormatAlpha : kFormatOpaque;
  } else if (jpeg.num_components == 1 && alpha == nullptr) {
    jpeg.out_color_space = JCS_GRAYSCALE;
    format = kFormatGrey;
  } else {
    std::snprintf(error.message, sizeof error.message, "JPEG: unsupported component count");
    return true;
  }
  jpeg_calc_output_dimensions(&jpeg);
  const int64_t width = jpeg.output_width;
  const int64_t height = jpeg.output_height;
  if (alpha != nullptr && (alpha->GetWidth() != width || alpha->GetHeight() != height)) {
    std::snprintf(error.message, sizeof error.message, "JPEG: alpha image of another size");
    return true;
  }
  if (width * height > kMaxSurfacePixels) {
    std::snprintf(error.message, sizeof error.message, "JPEG: image too large");
    return true;
  }
  // The decoder's buffers come first (a progressive file is read whole
  // here), so a file beyond the memory limit is refused before the surface
  // is allocated.
  jpeg_start_decompress(&jpeg);
  if (surface.Create(static_cast<int32_t>(width), static_cast<int32_t>(height), format, 0)) {
    std::snprintf(error.message, sizeof error.message, "JPEG: image too large");
    return true;
  }
  surface.Lock();
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW rows[4];
    int count = 0;
    for (; count < 4 && jpeg.output_scanline + static_cast<JDIMENSION>(count) < jpeg.output_height;
         ++count) {
      rows[count] = surface.GetRow(static_cast<int32_t>(jpeg.output_scanline) + count);
    }
    jpeg_read_scanlines(&jpeg, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_decompress(&jpeg);
  if (alpha != nullptr) {
    for (int32_t y = 0; y < surface.GetHeight(); ++y) {
      uint8_t* out = surface.GetRow(y);
      const uint8_t* in = alpha->GetRow(y);
      for (int32_t x = 0; x < surface.GetWidth(); ++x) out[x * 4 + 3] = in[x];
    }
  }
  surface.ExtendEdges();
  return false;
}

bool DecodeOne(const uint8_t* data, size_t size, ISurface& surface, const ISurface* alpha,
               std::string* error) {
  if (data == nullptr || size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
    return LoadFailed(error, "JPEG: not a JPEG file");
  }
  jpeg_decompress_struct jpeg;
  std::memset(&jpeg, 0, sizeof jpeg);
  CJpegError handler;
  std::memset(&handler, 0, sizeof handler);
  jpeg.err = jpeg_std_error(&handler.manager);
  handler.manager.error_exit = OnError;
  handler.manager.emit_message = OnMessage;
  const bool failed = DecodeInto(jpeg, handler, data, size, surface, alpha);
  jpeg_destroy_decompress(&jpeg);
  if (failed && error != nullptr) *error = handler.message;
  return failed;
}

}  // namespace

void CJpg::GetExtensions(std::vector<std::string>& extensions) const {
  extensions.insert(extensions.end(), {"jpg", "jpeg", "JPG", "JPEG"});
}

bool CJpg::Load(ISurface& surface, CFile& file, std::string* error) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(file, bytes, 4096)) return LoadFailed(error, "JPEG: cannot read the file");
  return Decode(surface, bytes.data(), bytes.size(), error);
}

bool CJpg::Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) {
  return DecodeOne(data, size, surface, nullptr, error);
}

bool CJpg::Decode(ISurface& surface, const uint8_t* data, size_t size, const uint8_t* alpha_data,
                  size_t alpha_size, std::string* error) {
  if (alpha_data == nullptr) return DecodeOne(data, size, surface, nullptr, error);
  // The alpha image is decoded first into a buffer each thread keeps, grown
  // only when a larger image comes.
  thread_local CSurface alpha;
  if (DecodeOne(alpha_data, alpha_size, alpha, nullptr, error)) return true;
  if (alpha.GetFormat() != kFormatGrey) return LoadFailed(error, "JPEG: alpha image is not grey");
  return DecodeOne(data, size, surface, &alpha, error);
}

}  // namespace velmora
