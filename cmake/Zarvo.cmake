# Project-wide compiler settings and helpers for tests and fuzz targets.

add_compile_options(-Wall -Wextra)
if(ZARVO_WERROR)
  add_compile_options(-Werror)
endif()

if(ZARVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZARVO_FUZZ)
  # Every library gets coverage instrumentation; the targets link libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

# zarvo_add_test(NAME <name> LABEL <area> [SERIAL] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test in it is registered with CTest under
# the given label so that `ctest -L <area>` runs one area. SERIAL runs its
# tests alone, for tests that measure how quickly the UI thread answers and
# would otherwise measure the load of the tests beside them.
#
# Tests that reach a session bus (the desktop area's, and those run under
# dbus-run-session) record whole allocation stacks in the sanitizer build:
# libdbus keeps no frame pointers, and only a whole stack names the libdbus
# function that allocated a block, which is what the leak suppressions of
# tools/lsan-system.supp name.
function(zarvo_add_test)
  cmake_parse_arguments(T "SERIAL" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  set(serial)
  if(T_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  if(ZARVO_SANITIZE AND (T_LABEL STREQUAL "desktop" OR CMAKE_CROSSCOMPILING_EMULATOR))
    list(APPEND serial ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    ZARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZARVO_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL} ${serial}
    DISCOVERY_TIMEOUT 60)
  # Tests on widgets share one QApplication and the program's globals, so a
  # test can leave state behind for the next. Each such program also runs
  # whole in a random order; GoogleTest prints the seed, and
  # --gtest_random_seed=<seed> repeats that order. A run in which a test
  # skipped and none failed ends with exit code 77 and shows as skipped.
  if(T_SOURCES MATCHES "QtTestMain\\.cpp")
    add_test(NAME ${T_NAME}.shuffled COMMAND ${T_NAME} --gtest_shuffle)
    set_tests_properties(${T_NAME}.shuffled PROPERTIES LABELS ${T_LABEL} ${serial}
      ENVIRONMENT ZARVO_TEST_SKIP_EXIT_CODE=77 SKIP_RETURN_CODE 77)
  endif()
endfunction()

# zarvo_add_fuzzer(NAME <name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target; built only in the fuzz configuration (clang).
function(zarvo_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ZARVO_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()

include(GoogleTest)
