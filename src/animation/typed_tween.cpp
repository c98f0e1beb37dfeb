/*
 * Drives one value from m_from to m_to. The first Advance fixes the start time as now plus the
 * delay, and each Advance writes the eased value through the setter. When a run ends, the tween
 * either completes or starts another run, swapping the ends for a yoyo; loops are counted down
 * before yoyos. Finish writes the final value and runs the completion action once, while Stop only
 * marks the tween finished. GetProgress and SetProgress save and restore the start time relative
 * to a clock time, along with the remaining counts and the direction.
 */
#include "animation/typed_tween.h"

#include <cmath>
#include <limits>
#include <utility>

#include "animation/easing.h"

namespace velmora {
namespace {

template <typename T>
T Convert(double value);

template <>
float Convert<float>(double value) {
  return static_cast<float>(value);
}

// Truncated toward zero; values outside the int range (or not a number,
// which only a custom elastic amplitude can give) are clamped.
template <>
int Convert<int>(double value) {
  // NaN becomes 0; the bounds are compared in double, so e.g. 3e9 yields the int maximum instead
  // of an out-of-range cast.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

}  // namespace

template <typename T>
TTween<T>::TTween(double from, double to, uint32_t duration, Setter setter)
    : m_from(from), m_to(to), m_duration(duration), m_setter(std::move(setter)) {}

template <typename T>
void TTween<T>::SetEasing(int32_t easing, double param1, double param2) {
  m_easing = easing;
  m_param1 = param1;
  m_param2 = param2;
}

template <typename T>
void TTween<T>::SetLoops(int32_t loops, int32_t yoyos) {
  // Any count below -1 is taken as -1, endless.
  m_loops = loops < -1 ? -1 : loops;
  m_yoyos = yoyos < -1 ? -1 : yoyos;
}

template <typename T>
double TTween<T>::GetFinalValue() const {
  // Only yoyos decide here: e.g. 3 reversals left ends on m_from; endless loops, or endless yoyos
  // (-1 fails the > 0 test), end on m_to.
  if (m_loops != -1 && m_yoyos > 0 && m_yoyos % 2 == 1) return m_from;
  return m_to;
}

template <typename T>
void TTween<T>::Write(double value) const {
  if (m_setter) m_setter(Convert<T>(value));
}

template <typename T>
void TTween<T>::Complete(double final_value) {
  Write(final_value);
  m_finished = true;
  if (m_on_finish) {
    // The action may drop the last reference to whatever owns this tween's
    // callables; run a copy.
    Action action = m_on_finish;
    action();
  }
}

template <typename T>
bool TTween<T>::Advance(uint32_t now) {
  if (m_finished) return true;
  if (!m_started) {
    m_started = true;
    // Start and end are absolute clock times: with delay 500 and duration 1000, a first Advance at
    // 2000 gives a run from 2500 to 3500.
    m_start_time = now + m_delay;
    m_end_time = m_start_time + m_duration;
  }
  // Before the run starts, and at its exact start time, the start value is written.
  if (now <= m_start_time) {
    Write(m_from);
    return false;
  }
  if (now >= m_end_time) {
    if (m_loops == 0 && m_yoyos == 0) {
      Complete(m_to);
      return true;
    }
    // A late frame carries its overshoot into the next run, so loops keep
    // their rhythm; an overshoot of a whole run or more is dropped.
    const uint32_t over = now - m_end_time;
    // E.g. duration 1000, loop delay 200, run end 3500 and a frame at 3550: over is 50, so the
    // next run starts at 3700 instead of 3750 and ends at 4700.
    m_start_time = now + m_loop_delay - (over < m_duration ? over : 0);
    m_end_time = m_start_time + m_duration;
    if (m_loops != 0) {
      if (m_loops != -1) --m_loops;
    } else {
      if (m_yoyos != -1) --m_yoyos;
      // A yoyo swaps the ends, so the next run heads back toward the old start value.
      std::swap(m_from, m_to);
      m_reversed = !m_reversed;
    }
    // During the loop delay, the new run's start value holds.
    if (now <= m_start_time) {
      Write(m_from);
      return false;
    }
  }
  // Ease receives elapsed time, start, change and duration; e.g. from 0 to 100 at 250 ms of 1000
  // ms, a curve that moves linearly gives 25.
  const double t = static_cast<double>(now - m_start_time);
  const double d = static_cast<double>(m_duration);
  Write(Ease(m_easing, t, m_from, m_to - m_from, d, m_param1, m_param2));
  return false;
}

template <typename T>
void TTween<T>::Stop() {
  m_finished = true;
}

template <typename T>
void TTween<T>::Finish() {
  if (m_finished) return;
  Complete(GetFinalValue());
}

template <typename T>
std::optional<CTweenProgress> TTween<T>::GetProgress(uint32_t now) const {
  if (!m_started || m_finished) return std::nullopt;
  CTweenProgress progress;
  // The unsigned difference read as signed is negative once the run has begun, e.g. start 2500 at
  // now 3000 gives -500.
  progress.start_offset = static_cast<int32_t>(m_start_time - now);
  progress.loops = m_loops;
  progress.yoyos = m_yoyos;
  progress.reversed = m_reversed;
  return progress;
}

template <typename T>
void TTween<T>::SetProgress(uint32_t now, const CTweenProgress& progress) {
  if (m_finished) return;
  // A saved reversed direction swaps the ends again, so m_from is the value the current run starts
  // from.
  if (progress.reversed != m_reversed) {
    std::swap(m_from, m_to);
    m_reversed = progress.reversed;
  }
  m_loops = progress.loops;
  m_yoyos = progress.yoyos;
  m_started = true;
  // Adding the offset back as unsigned keeps the same distance to the new clock: -500 at now 10000
  // gives a start of 9500.
  m_start_time = now + static_cast<uint32_t>(progress.start_offset);
  m_end_time = m_start_time + m_duration;
}

template class TTween<int>;
template class TTween<float>;

}  // namespace velmora
