// velmora-debug: the debugger a game sends its log to in debug mode 2. It
// makes the channel (shared memory and two semaphores named for this user),
// prints every log line as it arrives, acknowledges each message and ends
// when the game says "EXIT". Start it first, then the game.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "net/debug_services.h"
#include "net/process_communication.h"

using namespace velmora;

namespace {

constexpr const char* kUsage =
    "usage: velmora-debug [--color|--no-color]\n"
    "       velmora-debug --help\n"
    "\n"
    "Waits for a Velmora game started in debug mode 2 (DEBUG_MODE=2 in\n"
    "system.ini, or the debug tag with mode=2) and prints its log lines as they\n"
    "arrive: errors (level 1) in red, warnings (level 2) in yellow, traces\n"
    "(level 3) dimmed. Colours are used when the output is a terminal unless\n"
    "--no-color is given; --color forces them. Start velmora-debug first, then\n"
    "the game; it exits when the game ends. Only games of the same user reach\n"
    "it. One debugger at a time: a second one replaces the first's channel;\n"
    "to debug several games at once, give each game and its debugger the same\n"
    "VELMORA_DEBUG_CHANNEL name in the environment.\n";

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

class CDebugger final : public CProcessCommunication {
 public:
  explicit CDebugger(bool colour) : CProcessCommunication(ERole::kServer), m_colour(colour) {}
  bool HasEnded() const { return m_ended; }

 protected:
  void OnRequest(std::string_view data, uint32_t&) override {
    // The text is a C string: it ends at its first zero byte.
    if (const std::size_t zero = data.find('\0'); zero != std::string_view::npos) {
      data = data.substr(0, zero);
    }
    if (data == "EXIT") {
      m_ended = true;
      return;
    }
    Print(data);
    std::fflush(stdout);
  }

 private:
  void Print(std::string_view text) {
    while (!text.empty()) {
      if (text.front() == CDebugServices::kLevelStart) {
        const std::size_t end = text.find(CDebugServices::kLevelEnd);
        if (end == std::string_view::npos) return;
        SetLevel(text.substr(1, end - 1));
        text.remove_prefix(end + 1);
        continue;
      }
      const std::size_t next = text.find(CDebugServices::kLevelStart);
      const std::string_view line = text.substr(0, next);
      if (m_colour && !m_style.empty()) {
        // The colour ends before the line feed so a cut-off line does not
        // colour the terminal.
        std::string_view body = line;
        const bool feed = !body.empty() && body.back() == '\n';
        if (feed) body.remove_suffix(1);
        std::fwrite(m_style.data(), 1, m_style.size(), stdout);
        std::fwrite(body.data(), 1, body.size(), stdout);
        std::fputs("\x1b[0m", stdout);
        if (feed) std::fputc('\n', stdout);
      } else {
        std::fwrite(line.data(), 1, line.size(), stdout);
      }
      text.remove_prefix(line.size());
    }
  }

  void SetLevel(std::string_view level) {
    if (level == "1") {
      m_style = "\x1b[31m";
    } else if (level == "2") {
      m_style = "\x1b[33m";
    } else if (level == "3") {
      m_style = "\x1b[2m";
    } else {
      m_style.clear();
    }
  }

  bool m_colour;
  bool m_ended = false;
  std::string m_style;
};

}  // namespace

int main(int argc, char** argv) {
  bool colour = ::isatty(STDOUT_FILENO) != 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (argument == "--color") {
      colour = true;
    } else if (argument == "--no-color") {
      colour = false;
    } else {
      std::cerr << "velmora-debug: unknown argument '" << argument
                << "'\nTry 'velmora-debug --help' for more information.\n";
      return 2;
    }
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);

  CDebugger debugger(colour);
  if (!debugger.IsValid()) {
    std::cerr << "velmora-debug: the channel could not be made: " << std::strerror(errno) << '\n';
    return 1;
  }
  std::cerr << "velmora-debug: waiting for a game in debug mode 2\n";
  // Short waits, so a signal ends the loop soon and the channel is removed.
  while (g_stop == 0 && !debugger.HasEnded()) debugger.WaitRequest(200);
  return 0;
}
