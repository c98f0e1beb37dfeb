#pragma once
// CIme: the entry of `ime` without a field: the player types into the
// current message layer, which shows the confirmed text, the input
// method's composition underlined after it and "_" as the caret. The
// candidate list is the desktop input method's own window. BackSpace
// removes one whole character, Return confirms; a finished entry ignores
// everything.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "input/text_entry_line.h"

namespace velmora {

class CTextLayer;

class CIme {
 public:
  using ChangeHandler = std::function<void(const std::string& utf8)>;
  using FinishHandler = std::function<void()>;

  // `encoding`: the script encoding, which the message layer takes.
  explicit CIme(int32_t encoding);
  ~CIme();
  CIme(const CIme&) = delete;
  CIme& operator=(const CIme&) = delete;

  // Shows `utf8` in `target` and takes input; a null target takes none.
  void Start(std::shared_ptr<CTextLayer> target, std::string utf8);
  void Stop();
  const std::string& GetText() const { return m_line.GetText(); }
  bool IsActive() const { return m_target != nullptr && !m_finished; }
  void SetChangeHandler(ChangeHandler handler) { m_change = std::move(handler); }
  void SetFinishHandler(FinishHandler handler) { m_finish = std::move(handler); }

  void OnKey(int32_t key);
  void OnText(std::string_view utf8);
  void OnComposition(std::string_view utf8);

 private:
  void Redraw();
  std::string ToLayer(std::string_view utf8) const;

  int32_t m_encoding;
  std::shared_ptr<CTextLayer> m_target;
  // Typed at the end only: the layer shows no caret to move.
  CTextEntryLine m_line;
  ChangeHandler m_change;
  FinishHandler m_finish;
  bool m_finished = false;
};

}  // namespace velmora
