#pragma once
// The request side of the debug web server that is ours to read: the
// request target split into its path segments and query parameters, with
// percent escapes decoded. The target comes from the network, so anything
// that could step out of the document root is refused here: an encoded
// separator ("%2F", "%5C") or zero byte, a backslash, and the segments "."
// and ".." (after decoding), an empty inner segment ("//") and a ":".

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CRequestTarget {
  // The decoded path, always beginning with "/".
  std::string path;
  // The path split at "/", without the leading empty segment: "/var/a"
  // gives {"var", "a"}, "/" gives {""}.
  std::vector<std::string> segments;
  // Query parameters, decoded ("+" is a space); a repeated name keeps the
  // last value.
  std::map<std::string, std::string> parameters;
  // The path may be served from the document root.
  bool safe_path = true;
};

// Splits a request target; true when it is no origin-form target at all
// (it does not begin with "/", or a percent escape is malformed).
bool SplitRequestTarget(std::string_view target, CRequestTarget& out);

// Decodes percent escapes (and "+" when `plus_is_space`); true on a
// malformed escape.
bool DecodePercent(std::string_view text, bool plus_is_space, std::string& out);

}  // namespace velmora
