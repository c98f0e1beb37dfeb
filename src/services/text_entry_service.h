#pragma once
// ITextEntryService: the text entries of the `ime` tag (the field over the
// game screen and the entry in the message layer). While one has the focus
// the engine hands it the player's keys, typed text and compositions, on
// the frame clock, and asks the platform for text input (the input method).

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// Where an entry's caret is, in game pixels: the desktop's input method
// puts its candidate list beside it.
struct CTextCaret {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const CTextCaret&) const = default;
};

class ITextEntryService {
 public:
  virtual ~ITextEntryService() = default;

  // An entry is open and takes input.
  virtual bool HasFocus() const = 0;
  // A key went down (virtual-key code).
  virtual void OnKey(int32_t key, uint32_t now) = 0;
  virtual void OnText(std::string_view utf8) = 0;
  // The input method's composition; empty when it ended.
  virtual void OnComposition(std::string_view utf8) = 0;
  // The focused entry's caret, when it knows it.
  virtual std::optional<CTextCaret> GetCaret() const { return std::nullopt; }
};

}  // namespace velmora
