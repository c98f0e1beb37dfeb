#include "net/debug_request.h"

namespace velmora {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape that would decode to a separator or a zero byte inside one
// segment.
bool HasEncodedSeparator(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (text[i] != '%') continue;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) continue;
    const int value = high * 16 + low;
    if (value == '/' || value == '\\' || value == 0) return true;
  }
  return false;
}

}  // namespace

bool DecodePercent(std::string_view text, bool plus_is_space, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return true;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return true;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return false;
}

bool SplitRequestTarget(std::string_view target, CRequestTarget& out) {
  out = CRequestTarget{};
  if (target.empty() || target.front() != '/') return true;
  std::string_view raw_path = target;
  std::string_view query;
  if (const std::size_t mark = target.find('?'); mark != std::string_view::npos) {
    raw_path = target.substr(0, mark);
    query = target.substr(mark + 1);
  }
  // A fragment never belongs to a request; drop one that was sent anyway.
  if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) {
    query = query.substr(0, hash);
  }
  if (const std::size_t hash = raw_path.find('#'); hash != std::string_view::npos) {
    raw_path = raw_path.substr(0, hash);
  }
  if (HasEncodedSeparator(raw_path) ||
      raw_path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
    out.safe_path = false;
  }
  if (DecodePercent(raw_path, false, out.path)) return true;

  // Segments of the raw path, each decoded on its own.
  std::string_view rest = raw_path.substr(1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    std::string segment;
    DecodePercent(rest.substr(0, slash), false, segment);
    // An empty inner segment would make an absolute path of the rest, and
    // a drive letter one on the systems that have them.
    if (segment == "." || segment == ".." || segment.find(':') != std::string::npos ||
        (segment.empty() && slash != std::string_view::npos)) {
      out.safe_path = false;
    }
    out.segments.push_back(std::move(segment));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }

  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const std::size_t equals = pair.find('=');
      std::string name;
      std::string value;
      // A parameter with a malformed escape is left out, the rest is kept.
      if (!DecodePercent(pair.substr(0, equals), true, name) &&
          (equals == std::string_view::npos ||
           !DecodePercent(pair.substr(equals + 1), true, value))) {
        out.parameters[std::move(name)] = std::move(value);
      }
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return false;
}

}  // namespace velmora
