// demo_assets: draws the demo game's pictures and synthesises its sounds
// into a folder. Everything is made from nothing, the same bytes on every
// run, so the demo's screenshots can be compared exactly.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pictures.h"
#include "sounds.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::printf(
        "usage: demo_assets FOLDER\n"
        "Draws the pictures and synthesises the sounds of the demo game into FOLDER\n"
        "(created when missing); existing files of the same names are replaced.\n");
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_assets FOLDER (see demo_assets --help)\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "demo_assets: cannot create %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return 1;
  }
  for (const std::string& failed :
       {velmora::demo::WritePictures(folder), velmora::demo::WriteSounds(folder)}) {
    if (!failed.empty()) {
      std::fprintf(stderr, "demo_assets: cannot write %s/%s\n", folder.c_str(), failed.c_str());
      return 1;
    }
  }
  return 0;
}
