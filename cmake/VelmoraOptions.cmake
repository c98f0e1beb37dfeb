# Compiler flags shared by every target of the project.
add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow
  -Wnon-virtual-dtor -Woverloaded-virtual -Wno-unused-parameter)
if(VELMORA_WERROR)
  target_compile_options(velmora_options INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # gcc 12 at -O3 reports overlaps and overflows inside the standard
  # library's own inlined string and vector code (its bugs 105329, 105651):
  # these families say nothing about ours there.
  target_compile_options(velmora_options INTERFACE -Wno-restrict -Wno-array-bounds
    -Wno-stringop-overflow -Wno-stringop-overread)
endif()
target_include_directories(velmora_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (libFuzzer)")
  endif()
  # Coverage instrumentation everywhere; the fuzzer main is linked only into
  # the targets under fuzz/.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
