// Writes the seed corpus of the Theora fuzz target into the folder given:
// small videos made with libtheora's encoder from numbered pictures.
//   make_theora_seeds fuzz/corpus/theora_reader
#include <cstdio>
#include <fstream>
#include <string>

#include "theora_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_theora_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const auto write = [&folder](const char* name, const std::string& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
  };
  using velmora::CMjaFrame;
  write("three_frames.ogv", velmora::NumberedTheora(16, 16, 10, 3));
  // Not a multiple of 16: the picture sits in a larger coded frame.
  write("odd_size.ogv", velmora::NumberedTheora(18, 10, 25, 2));
  const std::vector<CMjaFrame> frames = {velmora::SolidFrame(16, 16, 9, 200, 90, 0x30)};
  write("alpha.ogv", velmora::TheoraAlphaOf(16, 16, 10, frames));
  const std::string whole = velmora::NumberedTheora(16, 16, 10, 2);
  write("cut_short.ogv", whole.substr(0, whole.size() - 10));
  return 0;
}
