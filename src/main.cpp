// The velmora program: starts a game. The launcher and start-up live in app/.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("velmora 0.1.0");
    return 0;
  }
  std::fputs("velmora: the launcher is not built yet\n", stderr);
  return 1;
}
