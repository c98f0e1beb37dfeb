#pragma once
// Splitting a text into a list of items, as the var tag's "explode" and the
// tag tag do: items end at a delimiter string; every byte of the escape set
// makes the next character literal (a line feed after it is not protected);
// multi-byte characters of the script encoding are taken whole, so a trail
// byte never matches a delimiter or an escape. Consecutive delimiters give
// empty items and an empty text gives one empty item.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

std::vector<std::string> SplitList(std::string_view text, int32_t encoding,
                                   std::string_view delimiter = ",",
                                   std::string_view escapes = "\\");

}  // namespace velmora
