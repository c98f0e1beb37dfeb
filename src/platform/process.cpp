/*
 * Starts other programs without a shell and reads a monotonic timer. StartProcess decides with
 * IsProgram whether `file` is an executable; if so, it passes the file and the SplitShellWords
 * words of `option` to Spawn, and otherwise it passes the file to xdg-open. Spawn either waits for
 * the child's exit code or reaps the child on a detached thread.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace velmora {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Whether `file` names a program: a path to an executable file, or a bare
// name found as one on PATH.
bool IsProgram(const std::string& file) {
  if (file.empty()) return false;
  if (file.find('/') != std::string::npos) return IsExecutableFile(file);
  const char* path = std::getenv("PATH");
  // With PATH unset, a fixed list of system folders is searched.
  std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty PATH entry stands for the current folder.
    if (folder.empty()) folder = ".";
    if (IsExecutableFile(folder + "/" + file)) return true;
  }
  return false;
}

int32_t ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Example: a process ended by signal 9 answers 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

}  // namespace

std::vector<std::string> SplitShellWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  size_t i = 0;
  // Example: the text a 'b c' "d\"e" gives three words: a, b c and d"e. An empty pair of quotes
  // still makes an empty word, because in_word is set before the quote is read.
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      ++i;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      if (i + 1 < text.size()) {
        // A backslash at the very end of the text is kept as a literal backslash.
        if (text[i + 1] != '\n') word += text[i + 1];  // a backslash-newline joins lines
        i += 2;
      } else {
        word += c;
        ++i;
      }
    } else if (c == '\'') {
      const size_t end = text.find('\'', i + 1);
      const size_t stop = end == std::string_view::npos ? text.size() : end;
      word.append(text.substr(i + 1, stop - i - 1));
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) {
          const char next = text[i + 1];
          // Before any other character, the backslash stays in the word along with that character.
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word += next;
            i += 2;
            continue;
          }
          if (next == '\n') {
            i += 2;
            continue;
          }
        }
        word += text[i++];
      }
      if (i < text.size()) ++i;  // the closing quote
    } else {
      word += c;
      ++i;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

namespace {

// Starts the argument vector (searched on PATH) and answers as StartProcess.
int32_t Spawn(std::vector<std::string> arguments, bool wait) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // `arguments` is owned here, so the pointers in argv stay valid for the whole call. A spawn
  // failure answers 0.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  int status = 0;
  if (wait) {
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return 0;
    }
    return ExitCode(status);
  }
  // A child that ended at once gives its real exit code instead of kProcessStillActive.
  if (waitpid(pid, &status, WNOHANG) == pid) return ExitCode(status);
  // Still running: reap it when it ends so that it leaves no zombie.
  std::thread([pid] {
    int ignored = 0;
    while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kProcessStillActive;
}

}  // namespace

int32_t StartProcess(const std::string& file, std::string_view option, bool wait) {
  std::vector<std::string> arguments;
  if (IsProgram(file)) {
    arguments.push_back(file);
    for (std::string& word : SplitShellWords(option)) arguments.push_back(std::move(word));
  } else {
    if (file.empty()) return 0;
    // A document or URL: its handler takes the one target.
    arguments = {"xdg-open", file};
  }
  return Spawn(std::move(arguments), wait);
}

void OpenDocument(const std::string& target) {
  if (!target.empty()) Spawn({"xdg-open", target}, false);
}

int32_t GetSystemMilliseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // The mask keeps the value non-negative; it wraps to 0 after about 24.8 days of uptime.
  return static_cast<int32_t>(static_cast<uint64_t>(ms) & 0x7FFFFFFFu);
}

}  // namespace velmora
