/*
 * Builds a form body, collecting text and file parts in m_parts. Text fields also extend
 * m_urlencoded. The caller picks an encoding, asking ChooseBoundary for a delimiter before calling
 * Multipart.
 */
#include "net/http_form.h"

#include "storage/file.h"

namespace velmora {
namespace {

std::string DispositionOf(std::string_view name) {
  return "Content-Disposition: form-data; name=\"" + std::string(name) + "\"";
}

}  // namespace

void CHttpForm::AddText(std::string_view name, std::string_view value) {
  if (!m_urlencoded.empty()) m_urlencoded += '&';
  m_urlencoded.append(name).append("=").append(value);
  m_parts.push_back({DispositionOf(name), std::string(value)});
}

void CHttpForm::AddFile(std::string_view name, std::string_view filename, std::string_view bytes,
                        std::string_view extra_header) {
  std::string header = DispositionOf(name) + "; filename=\"" + std::string(filename) + "\"";
  if (!extra_header.empty()) header.append("\r\n").append(extra_header);
  m_parts.push_back({std::move(header), std::string(bytes)});
  m_has_files = true;
}

// With seed 1700, "1700" is returned unless some header or content holds "--1700"; then "1701" is
// tried, and so on. A negative seed starts at 0.
std::string CHttpForm::ChooseBoundary(int64_t seed) const {
  // Each try rules out at least one number that occurs in the content, so
  // the search ends after at most as many tries as the content has dashes.
  for (int64_t number = seed < 0 ? 0 : seed;; ++number) {
    const std::string boundary = std::to_string(number);
    const std::string delimiter = "--" + boundary;
    bool clash = false;
    for (const CPart& part : m_parts) {
      if (part.header.find(delimiter) != std::string::npos ||
          part.content.find(delimiter) != std::string::npos) {
        clash = true;
        break;
      }
    }
    if (!clash) return boundary;
  }
}

// Each part is written as "--B\r\nHEADER\r\n\r\nCONTENT\r\n", and the body ends with "--B--\r\n".
std::string CHttpForm::Multipart(const std::string& boundary) const {
  std::string body;
  for (const CPart& part : m_parts) {
    body.append("--").append(boundary).append("\r\n");
    body.append(part.header).append("\r\n\r\n");
    body.append(part.content).append("\r\n");
  }
  body.append("--").append(boundary).append("--\r\n");
  return body;
}

// The file is closed in every case. A size of 0 reads nothing and succeeds, while a short read
// fails.
bool ReadFormFile(CFile& file, std::string& bytes) {
  const int32_t size = file.GetSize();
  bool read = size >= 0 && size <= kLargestFormFile;
  if (read) {
    bytes.resize(static_cast<size_t>(size));
    read = size == 0 || file.Read(bytes.data(), size) == size;
  }
  file.Close();
  return read;
}

}  // namespace velmora
