# Shared build rules of the project's folders.

option(VELA_SANITIZE "Build with a sanitizer: address, thread or undefined" "")
if(VELA_SANITIZE)
  add_compile_options(-fsanitize=${VELA_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${VELA_SANITIZE})
  # For the few tests that measure what a sanitizer changes (page faults, memory limits).
  add_compile_definitions(VELA_SANITIZED=1)
  if(VELA_SANITIZE MATCHES "undefined")
    # A report must fail the test or stop the fuzzer, not scroll past.
    add_compile_options(-fno-sanitize-recover=undefined)
    add_link_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# Our code builds without a warning, and the tests' build keeps it so: a new warning fails it.
# -Wmissing-field-initializers is off because records here give their members default values and
# are written with only the leading ones ({&Bitmap, translate}); the rest take their defaults, which
# is what the warning takes for a mistake.
set(VELA_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(vela_werror_default ON)
else()
  set(vela_werror_default OFF)
endif()
option(VELA_WERROR "Fail the build on a compiler warning (on in GCC Debug builds, as the tests build)"
  ${vela_werror_default})
if(VELA_WERROR)
  list(APPEND VELA_WARNINGS -Werror)
endif()

# Line tables are all the debug information a build carries unless VELA_FULL_DEBUG_INFO is on:
# backtraces, sanitizer reports and stepping by line still work, and full information (variables,
# types) costs a fifth of the whole build's time.
option(VELA_FULL_DEBUG_INFO "Full debug information (variables and types) instead of line tables" OFF)
if(NOT VELA_FULL_DEBUG_INFO)
  foreach(language C CXX)
    foreach(config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${language}_FLAGS_${config} "${CMAKE_${language}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()

# lld links the large test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELA_HAVE_LLD)
if(VELA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# MFC code calls GetSafeHwnd() and friends through null object pointers; keep those checks.
add_compile_options(-fno-delete-null-pointer-checks)

# The fuzz build (tools/fuzz.sh, clang): only the fuzz targets and the few libraries they link are
# built, every file instrumented for coverage, at -O1: the sanitizers' checks dominate the run, and
# it compiles in much less time than -O2. The tests' short run takes -O0, which compiles in a third
# less CPU again: there the targets' build and the replay of their kept inputs count, not the speed.
option(VELA_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(VELA_FUZZ_OPTIMIZE -O1 CACHE STRING "Optimisation of the fuzz build (-O1; -O0 for a short run)")
if(VELA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELA_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${VELA_FUZZ_OPTIMIZE})
endif()

# Precompiled headers: every file of the tree includes the standard library, every test
# GoogleTest and GoogleMock, every benchmark Google Benchmark; parsing them once per kind of target
# instead of once per file saves a good part of the build. Libraries, test programs and benchmarks
# share one precompiled header per kind (REUSE_FROM): position-independent code differs between
# libraries and programs (-fPIC, -fPIE) and a header compiled for one is not used by the other, and
# the test framework's definitions (GTEST_HAS_PTHREAD) are not a benchmark's. The window system's
# headers stay out: their macros (swprintf, swscanf and the generic-text names) would silently
# replace the C library's functions in files that never include them. A precompiled header that the
# compiler refuses is a warning, an error in the tests' build.
option(VELA_PCH "Precompiled standard, test and benchmark headers for libraries and programs" ON)
set(VELA_PCH_STD <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstdio> <cstdlib>
  <cstring> <ctime> <deque> <filesystem> <fstream> <functional> <iomanip> <map> <memory> <mutex>
  <optional> <set> <span> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
set(VELA_PCH_TEST <gmock/gmock.h> <gtest/gtest.h>)
if(VELA_PCH)
  list(APPEND VELA_WARNINGS -Winvalid-pch)
endif()

# vela_precompiled(<target> LIBRARY|HIDDEN|TEST|BENCH): <target> uses the shared precompiled header
# of its kind. The first user of a kind makes it, from an empty source built with the same flags.
# HIDDEN is the library kind for targets that hide their symbols (the plug-ins and the vendor
# stand-ins): clang refuses a header precompiled with another visibility.
function(vela_precompiled target kind)
  if(NOT VELA_PCH)
    return()
  endif()
  set(headers ${VELA_PCH_STD})
  set(links)
  if(kind STREQUAL "TEST")
    list(APPEND headers ${VELA_PCH_TEST})
    list(APPEND links GTest::gmock GTest::gtest)
  elseif(kind STREQUAL "BENCH")
    list(APPEND headers <benchmark/benchmark.h>)
    list(APPEND links benchmark::benchmark)
  endif()
  string(TOLOWER vela_pch_${kind} name)
  if(NOT TARGET ${name})
    if(kind STREQUAL "TEST" OR kind STREQUAL "BENCH")
      add_executable(${name} ${PROJECT_SOURCE_DIR}/cmake/pch/Main.cpp)
    else()
      add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/Main.cpp)
    endif()
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_compile_options(${name} PRIVATE ${VELA_WARNINGS})
    target_link_libraries(${name} PRIVATE ${links})
    target_precompile_headers(${name} PRIVATE ${headers})
    if(kind STREQUAL "HIDDEN")
      set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${name})
endfunction()

# Test programs compiled in batches of their sources (one compiler run per sixteen files): a test
# file's own code is small beside the test framework's templates each run instantiates again
# (sixteen files cost a fifth to a third less than two runs of eight, and a program still has
# batches enough to keep the cores busy).
# File-local helpers of one program's tests therefore have names of their own. GCC's
# -Wsubobject-linkage reads every batched file as a header and would flag each fixture in an
# anonymous namespace. A file that cannot share a unit sets SKIP_UNITY_BUILD_INCLUSION.
option(VELA_UNITY_TESTS "Test programs compiled in batches of their sources" ON)
# Most of a test batch's time is the framework's and the tree's headers, parsed and instantiated
# again for each batch: a program compiled as one unit (0) takes 30% less CPU than in batches of
# sixteen (app_tests: 89 s against 127 s), but a change then recompiles all of it and the cores
# have fewer units to share. tools/test.sh takes one unit where it has few cores.
set(VELA_UNITY_TEST_BATCH 16 CACHE STRING "Sources of a test program a batch (0: the whole program)")

# Libraries likewise (most of a build's time is theirs), sixteen sources a batch: each compiler run
# loads the precompiled header and parses the window system's and its library's own headers again,
# and makes the code of the standard library's templates it uses again; fewer runs make these once
# for more files. The files listed here are compiled alone: they call the C library's swprintf by
# its plain or std:: name, which the window system's text header, included by a file before them,
# would turn into the window system's own; include libjpeg, whose INT32 clashes with the window
# system's, or X11, whose macros (None, Status, Bool) and Window type clash with names of other
# files; or (the platform core's) keep file-local names that another file of their library also
# defines (a batch would fail with "redefinition"). A file that later gets such a name fails the
# build the same way: give the helper a name of its own, or add the file here.
option(VELA_UNITY_LIBRARIES "Libraries compiled in batches of their sources" ON)
set(VELA_COMPILED_ALONE
  live/RecordPlanService.cpp
  platform/core/src/CTimeFormat.cpp platform/core/src/Files.cpp platform/core/src/Process.cpp
  platform/core/src/Profile.cpp platform/core/src/TextScan.cpp platform/core/src/WinThread.cpp
  platform/cximage/src/Jpeg.cpp
  platform/ui/automation/ControlAutomation.cpp
  platform/ui/backend/X11Backend.cpp platform/ui/backend/X11Clipboard.cpp platform/ui/backend/X11Keyboard.cpp
  platform/ui/user/OleVariant.cpp
  platform/velamplayer/src/JpegEncode.cpp
  playback/LocalFilePlayer.cpp playback/LocalPlayerRules.cpp playback/RecordSearch.cpp
  playback/SliceCutting.cpp)
list(TRANSFORM VELA_COMPILED_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)
# As with the test programs, a library compiled as one unit (0) takes less CPU again but leaves the
# cores fewer units to share: tools/test.sh takes one unit where it has few cores. Its file-local
# names are then apart only if each file of the library gives its own a name of its own.
set(VELA_UNITY_LIBRARY_BATCH 16 CACHE STRING "Sources of a library a batch (0: the whole library)")

# Libraries a Debug tree compiles with light optimisation (-O1) all the same: the tests that drive
# the program's windows spend most of their CPU in the window system's unoptimised standard-library
# code (a language's window tour: 11 CPU-s with it at -O0, 5 at -O1, for 14 CPU-s more of its
# compile). tools/test.sh names the window system for CI's clone, built and tested once; a
# developer's tree keeps it at -O0 for the debugger. Such a library takes no precompiled header:
# the shared one is made without optimisation, whose macros (__OPTIMIZE__) must match.
set(VELA_OPTIMIZED_LIBRARIES "" CACHE STRING "Libraries compiled at -O1 in a Debug tree (a ;-list of targets)")

# vela_unity_library(<target> <source>...): <target> compiled in batches, but for the files above.
function(vela_unity_library target)
  if(NOT VELA_UNITY_LIBRARIES)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELA_UNITY_LIBRARY_BATCH})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(source IN LISTS ARGN)
    if(source IN_LIST VELA_COMPILED_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Sources of a folder: every .cpp in the listed directories (not recursive).
function(vela_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vela_library(<target> [SHARED] DIRS <dir>... [EXCLUDE <file>...] [INCLUDE <dir>...] [LINK <lib>...])
# A library of our own code with warnings on. EXCLUDE leaves out sources (relative to the folder)
# that a smaller library of their own already compiles (vela_part_library).
function(vela_library target)
  cmake_parse_arguments(ARG "SHARED;STATIC" "" "DIRS;EXCLUDE;INCLUDE;LINK;PRIVATE_LINK" ${ARGN})
  vela_glob_sources(sources ${ARG_DIRS})
  list(TRANSFORM ARG_EXCLUDE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  if(NOT sources)
    # A folder whose code has not landed yet still gives its headers to its users.
    add_library(${target} INTERFACE)
    if(ARG_INCLUDE)
      target_include_directories(${target} INTERFACE ${ARG_INCLUDE})
    endif()
    if(ARG_LINK)
      target_link_libraries(${target} INTERFACE ${ARG_LINK})
    endif()
    return()
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS})
  if(ARG_INCLUDE)
    target_include_directories(${target} PUBLIC ${ARG_INCLUDE})
  endif()
  if(ARG_LINK)
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
  endif()
  if(ARG_PRIVATE_LINK)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LINK})
  endif()
  vela_precompiled(${target} LIBRARY)
  vela_unity_library(${target} ${sources})
  if(target IN_LIST VELA_OPTIMIZED_LIBRARIES AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O1)
    set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# vela_part_library(<target> SOURCES <file>... [INCLUDE <dir>...] LINK <lib>...)
# A few sources of a folder (relative to it) as a static library of their own: the folder's library
# links it and excludes them, and a program that needs only them, such as a fuzz target, links it
# alone instead of the whole folder.
function(vela_part_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDE;LINK" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${target} STATIC ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS})
  target_include_directories(${target} PUBLIC ${ARG_INCLUDE})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  vela_precompiled(${target} LIBRARY)
  vela_unity_library(${target} ${ARG_SOURCES})
endfunction()

# vela_fuzz_target(<target> SOURCES <file>... LINK <lib>...)
# A libFuzzer program (VELA_FUZZ builds only, with clang) in the fuzz/ folder of the build. The
# libraries it links are instrumented for coverage in that build.
function(vela_fuzz_target target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(NOT VELA_FUZZ)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# vela_tests(<target> [DIR <dir>] [ONE_AT_A_TIME <gtest filter> [BESIDE <gtest pattern>...]]
#            [ONE_PROCESS <suite>] LINK <lib>...)
# One GoogleTest executable from every .cpp of a tests/ folder, registered with CTest.
# Tests run with the program folder of the build as their working directory's sibling,
# and find their fixtures through VELA_FIXTURES. The tests ONE_AT_A_TIME matches run one at a
# time across the whole run (beside any other test): each starts the program on an X server
# of its own, which with the server takes about two cores at its peaks. Each BESIDE pattern (of
# those tests; no negative part) takes the ones it matches, and no earlier pattern did, into a
# chain of their own beside the first: the tests mostly wait on the program's clock (a whole run
# of them averages a fifth of a core), so chains side by side cut the longest part of a run. Not
# in a sanitizer build, whose program takes several times the CPU: one chain there. The chains
# take the longest of any run, so they go first (COST orders a run that has no times of its own
# yet, as on a fresh clone) and the other tests fill the cores beside them. They carry the label
# x_server: tools/test.sh starts them as soon as the program is built and builds the rest beside
# them. The tests of the suite ONE_PROCESS names run as one CTest test, in one process: they share
# a costly setup of the suite, which a process per test would repeat for each.
function(vela_tests target)
  cmake_parse_arguments(ARG "" "DIR;ONE_AT_A_TIME;ONE_PROCESS" "BESIDE;LINK" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  vela_glob_sources(sources ${ARG_DIR})
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    VELA_FIXTURES="${ARG_DIR}/fixtures"
    VELA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELA_PROGRAM_DIR="${VELA_PROGRAM_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vela_precompiled(${target} TEST)
  if(VELA_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELA_UNITY_TEST_BATCH})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # GCC 12 optimising reports out-of-bounds writes and dangling nodes inside libstdc++'s inlined
  # string, map and atomic code of these files, where there are none. The Debug build, which fails
  # on any warning, still checks the tests for them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
     AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-dangling-pointer)
  endif()
  set(environment)
  if(VELA_SANITIZE MATCHES "address")
    # Leaks that outside libraries keep for the life of the process are not ours to report, nor is
    # the list of them each process would print at its end.
    set(environment ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0")
  endif()
  # A sanitizer build's programs run several times slower (ten to twenty times for the whole program
  # playing video), and each test's own limit is what ctest applies.
  if(VELA_SANITIZE)
    set(timeout 1800)
  else()
    set(timeout 300)
  endif()
  math(EXPR group_timeout "${timeout} * 3")
  if(ARG_ONE_AT_A_TIME)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_ONE_AT_A_TIME}"
      PROPERTIES TIMEOUT ${timeout} ${environment})
    set(taken)
    set(chain 0)
    foreach(pattern IN LISTS ARG_BESIDE)
      math(EXPR chain "${chain} + 1")
      set(lock vela_x_server_program_${chain})
      if(VELA_SANITIZE)
        set(lock vela_x_server_program)
      endif()
      set(filter ${pattern})
      if(taken)
        string(APPEND filter ":-${taken}")
        string(APPEND taken ":${pattern}")
      else()
        set(taken ${pattern})
      endif()
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
        PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK ${lock} COST 1000 LABELS x_server ${environment})
    endforeach()
    set(filter ${ARG_ONE_AT_A_TIME})
    if(taken)
      string(APPEND filter ":-${taken}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
      PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK vela_x_server_program COST 1000 LABELS x_server ${environment})
  elseif(ARG_ONE_PROCESS)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_ONE_PROCESS}.*"
      PROPERTIES TIMEOUT ${timeout} ${environment})
    add_test(NAME ${ARG_ONE_PROCESS} COMMAND ${target} --gtest_filter=${ARG_ONE_PROCESS}.*)
    # The time of all its tests, each of which alone has the usual limit.
    set_tests_properties(${ARG_ONE_PROCESS} PROPERTIES TIMEOUT ${group_timeout} ${environment})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${timeout} ${environment})
  endif()
endfunction()

# The program folder: the defaults kept in dist/ go beside the executable where a file is missing;
# the files there are the operator's (cmake/ProgramFolder.cmake).
function(vela_program_folder)
  add_custom_target(program_folder ALL
    COMMAND ${CMAKE_COMMAND} -DDIST=${PROJECT_SOURCE_DIR}/dist -DPROGRAM=${VELA_PROGRAM_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/ProgramFolder.cmake
    COMMENT "Assembling the program folder ${VELA_PROGRAM_DIR}"
    VERBATIM)
  add_test(NAME ProgramFolderKeepsTheOperatorsFiles
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/tests/ProgramFolderTest.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
endfunction()

# vela_benchmark(<target> [DIR <dir>] LINK <lib>...)
# A Google Benchmark program from every .cpp of a bench/ folder; built, never run as a test.
function(vela_benchmark target)
  cmake_parse_arguments(ARG "" "DIR" "LINK" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/bench)
  endif()
  vela_glob_sources(sources ${ARG_DIR})
  if(NOT sources)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
  # The reference every benchmark measures its figure against (tools/bench/BenchReference.h).
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/bench)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  vela_precompiled(${target} BENCH)
endfunction()

# vela_control_module(<target> OUTPUT_NAME <name> DIRECTORY <dir> SOURCES <file>...
#                     [OWN <lib>...] [USES <lib>...] [LINK <shared lib>...])
# An ActiveX control file ("<name>.ocx"): a shared object holding only the control's own code, its
# SOURCES and the OWN libraries. What it USES (the window system, the platform core, the image
# library...) it takes from the program that loads it, which holds and exports all of it
# (vela_offer_to_controls): a copy of its own would be a second window system, with its own window
# table and locks, bound half to the program's and half to itself. LINK names outside shared
# libraries, which are one copy in any case.
function(vela_control_module target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME;DIRECTORY" "SOURCES;OWN;USES;LINK" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELA_WARNINGS})
  vela_precompiled(${target} LIBRARY)
  # The headers and definitions of every library, without linking the ones it uses.
  foreach(library IN LISTS ARG_OWN ARG_USES)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  foreach(library IN LISTS ARG_OWN)
    target_link_libraries(${target} PRIVATE $<TARGET_FILE:${library}>)
    add_dependencies(${target} ${library})
  endforeach()
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".ocx" OUTPUT_NAME ${ARG_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY})
  set(archives)
  foreach(library IN LISTS ARG_USES)
    get_target_property(kind ${library} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND archives $<TARGET_FILE:${library}>)
    endif()
  endforeach()
  if(archives)
    add_test(NAME ${target}TakesWhatItUsesFromTheProgram
             COMMAND ${PROJECT_SOURCE_DIR}/cmake/tests/ControlFileTest.sh $<TARGET_FILE:${target}> ${archives})
  endif()
endfunction()

# vela_offer_to_controls(<library> [<library under it>...])
# Every program that links <library> holds all of it and of the libraries named after it, not only
# the parts it calls itself, and exports them: the control files it may load take them from the
# program (vela_control_module).
function(vela_offer_to_controls library)
  get_target_property(kind ${library} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  set(program "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>")
  target_link_options(${library} INTERFACE "$<${program}:-rdynamic>")
  foreach(offered ${library} ${ARGN})
    # One linker argument each, which the de-duplication of link options cannot take apart.
    target_link_options(${library} INTERFACE
      "$<${program}:-Wl$<COMMA>--whole-archive$<COMMA>$<TARGET_FILE:${offered}>$<COMMA>--no-whole-archive>")
  endforeach()
endfunction()

# The layering rule at link level: no library below app/ reaches app or the program's windows
# through its link libraries, directly or through another library. Called once every folder has
# been added.
function(vela_check_link_layers)
  set(lower logic_vocabulary model skin devices live playback alarm_files alarm_engine alarm_centre
      tvwall users corvex corvex_api)
  foreach(target IN LISTS lower)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(pending ${target})
    set(seen)
    while(pending)
      list(POP_FRONT pending current)
      if(current IN_LIST seen OR NOT TARGET ${current})
        continue()
      endif()
      list(APPEND seen ${current})
      if(current STREQUAL "app" OR current STREQUAL "app_windows")
        message(FATAL_ERROR "layering: ${target} links ${current}; nothing below app/ may link it")
      endif()
      get_target_property(type ${current} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(links ${current} LINK_LIBRARIES)
      endif()
      if(links)
        list(APPEND pending ${links})
      endif()
    endwhile()
  endforeach()
endfunction()
