#pragma once
// TTween<T>: one numeric property driven from a start to an end value along
// an easing curve (easing.h), with a delay before the first run, further
// runs from the start (loops) or in reverse (yoyos), a pause before each
// further run, and a completion action. The value reaches the property
// through a setter; for int it is truncated toward zero, for float rounded
// to single precision. Instantiated for int and float.

#include <functional>

#include "animation/tween.h"

namespace velmora {

template <typename T>
class TTween final : public ITween {
 public:
  using Setter = std::function<void(T)>;
  using Action = std::function<void()>;

  // A linear tween from `from` to `to` over `duration` milliseconds that
  // starts at its first Advance.
  TTween(double from, double to, uint32_t duration, Setter setter);

  bool Advance(uint32_t now) override;
  void Stop() override;
  void Finish() override;
  bool IsFinished() const override { return m_finished; }
  std::optional<CTweenProgress> GetProgress(uint32_t now) const override;
  void SetProgress(uint32_t now, const CTweenProgress& progress) override;

  // Curve number 0-30; `param1` (overshoot or amplitude) and `param2`
  // (period), 0 = the curve's default.
  void SetEasing(int32_t easing, double param1 = 0.0, double param2 = 0.0);
  // Milliseconds between the first Advance and the start of the first run.
  void SetDelay(uint32_t delay) { m_delay = delay; }
  // Further runs from the start and further runs in reverse; -1 = endless.
  // Loops are played first; yoyos only when no loop is left.
  void SetLoops(int32_t loops, int32_t yoyos = 0);
  // The pause before each further run.
  void SetLoopDelay(uint32_t loop_delay) { m_loop_delay = loop_delay; }
  // Runs once when the tween ends on its own or through Finish.
  void SetOnFinish(Action on_finish) { m_on_finish = std::move(on_finish); }

  double GetFrom() const { return m_from; }
  double GetTo() const { return m_to; }
  bool IsReversed() const { return m_reversed; }
  // The value the tween ends with: its end value, or its start value when an
  // odd number of reversals is still to come.
  double GetFinalValue() const;

 private:
  void Write(double value) const;
  void Complete(double final_value);

  int32_t m_easing = 0;
  double m_param1 = 0.0;
  double m_param2 = 0.0;
  double m_from;
  double m_to;
  uint32_t m_duration;
  uint32_t m_delay = 0;
  uint32_t m_start_time = 0;
  uint32_t m_end_time = 0;
  int32_t m_loops = 0;
  int32_t m_yoyos = 0;
  uint32_t m_loop_delay = 0;
  bool m_reversed = false;
  Setter m_setter;
  Action m_on_finish;
  bool m_finished = false;
  // The clock time of the first Advance is known (a start time of 0 is a
  // valid time on a clock that starts at 0).
  bool m_started = false;
};

extern template class TTween<int>;
extern template class TTween<float>;

}  // namespace velmora
