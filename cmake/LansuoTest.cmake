# lansuo_test(NAME SOURCES... [LIBS lib...] [LABELS label...])
# Declares one GoogleTest program, linked with lansuo_core and the fakes,
# and registers each of its tests with CTest.
function(lansuo_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  # A Windows build has no X server to test against.
  if(WIN32 AND "x11" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE lansuo_core lansuo_fakes ${T_LIBS}
                        GTest::gtest GTest::gmock)
  if(WIN32)
    # Under Wine: a program Wine fails to start is started once more
    # (tests/support/under_wine.sh), which this main() tells apart.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/windows_test_main.cpp)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A cross build with nothing to run its programs (32-bit Windows here):
  # the tests are built, not registered. Pass -DCMAKE_CROSSCOMPILING_EMULATOR
  # where a Wine that runs them exists.
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  if(WIN32)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${PROJECT_SOURCE_DIR}/tests/support/under_wine.sh;${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  # Under Wine a program's first start can take seconds.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS "${labels}")
endfunction()
