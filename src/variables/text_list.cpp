/*
 * Walks the text once and appends each whole character, whose byte length comes from
 * CharacterLength for the given encoding and is cut at the end, to the last item. Whenever the
 * delimiter matches at a character start, a new item begins.
 */
#include "variables/text_list.h"

#include <algorithm>

#include "storage/encoding.h"

namespace velmora {

std::vector<std::string> SplitList(std::string_view text, int32_t encoding,
                                   std::string_view delimiter, std::string_view escapes) {
  std::vector<std::string> items(1);
  size_t i = 0;
  auto take_character = [&](std::string& item) {
    const size_t length = std::min<size_t>(
        static_cast<size_t>(CharacterLength(encoding, static_cast<unsigned char>(text[i]))),
        text.size() - i);
    item.append(text.substr(i, length));
    i += length;
  };
  while (i < text.size()) {
    if (escapes.find(text[i]) != std::string_view::npos) {
      ++i;
      // An escape at the very end of the text is dropped without adding anything.
      if (i < text.size() && text[i] != '\n') take_character(items.back());
      continue;
    }
    // Escapes are tested first, so an escape byte is never taken as the start of a delimiter.
    if (!delimiter.empty() && text.substr(i, delimiter.size()) == delimiter) {
      items.emplace_back();
      i += delimiter.size();
      continue;
    }
    take_character(items.back());
  }
  return items;
}

}  // namespace velmora
