// A native module for the callnative tests: Echo returns its argument with
// "!" appended, in memory that Delete frees.
#include <cstdlib>
#include <cstring>

extern "C" {

const char* Echo(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 2));
  std::memcpy(copy, text, length);
  copy[length] = '!';
  copy[length + 1] = '\0';
  return copy;
}

const char* Nothing(const char*) { return nullptr; }

void Delete(const char* text) { std::free(const_cast<char*>(text)); }
}
