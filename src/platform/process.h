#pragma once
// Starting other programs and the system timer. A program is started with
// an argument vector, never through a shell; a document or URL is handed to
// the desktop's opener ("xdg-open").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Splits a parameter text into words as a POSIX shell splits them: blanks
// separate words, single quotes keep everything, double quotes keep all but
// a backslash before " \ $ ` or a line feed, a backslash outside quotes keeps
// the next character. Nothing is expanded (no variables, globs or tildes).
// An unterminated quote runs to the end of the text.
std::vector<std::string> SplitShellWords(std::string_view text);

// The exit code a process reports while it still runs.
inline constexpr int32_t kProcessStillActive = 259;

// Starts `file` with the words of `option` as its arguments: an executable
// file directly (searched on PATH when the name has no "/"), anything else
// (a document, a URL) through "xdg-open". With `wait`, waits for the process
// and answers its exit code (128 + the signal number when a signal ended it);
// otherwise answers at once: the exit code when it has already ended,
// kProcessStillActive while it runs (it is reaped in the background).
// Answers 0 when nothing could be started.
int32_t StartProcess(const std::string& file, std::string_view option, bool wait);

// Opens a document or URL with the desktop's handler (xdg-open), without a
// shell and without waiting; nothing happens when it cannot be started.
void OpenDocument(const std::string& target);

// Milliseconds of a monotonic system timer, masked to 31 bits.
int32_t GetSystemMilliseconds();

}  // namespace velmora
