# velmora_subsystem(NAME DEPS...): the library velmora_NAME from every .cpp in
# the current folder (not its sub-folders), linked to the given libraries.
function(velmora_subsystem name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(velmora_${name} STATIC ${sources})
    target_link_libraries(velmora_${name} PUBLIC velmora_options ${ARGN})
  else()
    # Nothing built here yet: an interface library keeps the dependents linking.
    add_library(velmora_${name} INTERFACE)
    target_link_libraries(velmora_${name} INTERFACE velmora_options ${ARGN})
  endif()
endfunction()

# velmora_test(NAME DEPS...): one test program NAME_tests from every .cpp in
# the current folder, its cases discovered by CTest.
function(velmora_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name}_tests PRIVATE
    VELMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A folder whose tests run whole games may set velmora_test_timeout first.
  if(NOT DEFINED velmora_test_timeout)
    set(velmora_test_timeout 120)
  endif()
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${velmora_test_timeout}
    DISCOVERY_TIMEOUT 60)
endfunction()
