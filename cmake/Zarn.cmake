# Helpers shared by every folder's CMakeLists.txt.
include(GoogleTest)

set(ZARN_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)

# Adds every sub-folder of the current folder that has a CMakeLists.txt,
# in alphabetical order (targets may be linked before they are defined).
function(zarn_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zarn_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2]
#            [WRAPPED pattern])
# A GoogleTest program whose cases are registered with CTest one by one.
# WRAPPED names the cases (a gtest filter) that run only through a wrapper
# script (a server or a display around them): those are left out of the
# discovery, so that they are not counted twice, once as skipped.
function(zarn_gtest name)
  cmake_parse_arguments(ARG "" "WRAPPED" "SOURCES;LIBS;LABELS" ${ARGN})
  set(filter "*")
  if(ARG_WRAPPED)
    set(filter "-${ARG_WRAPPED}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # tests/ holds the helpers every test program may include (scratch_dir.h).
  target_include_directories(${name} PRIVATE ${ZARN_TESTS_DIR})
  target_compile_definitions(${name} PRIVATE
    ZARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZARN_BINARY_DIR="${CMAKE_BINARY_DIR}"
    ZARN_TESTS_DIR="${ZARN_TESTS_DIR}"
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_FILTER "${filter}"
    PROPERTIES LABELS "${ARG_LABELS}"
               ENVIRONMENT "ZARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZARN_BINARY_DIR=${CMAKE_BINARY_DIR};ZARN_TESTS_DIR=${ZARN_TESTS_DIR}")
endfunction()

# zarn_write_all_test(PROGRAM HEADER [NAMESPACE ns] [LABELS ...])
# The shared cases of write_all (tests/write_all/) against one program's
# copy, as PROGRAM_write_all_tests; write() and send() are wrapped in that
# program only, so that a case can choose the kernel's answer.
function(zarn_write_all_test program header)
  cmake_parse_arguments(ARG "" "NAMESPACE" "LABELS" ${ARGN})
  set(name ${program}_write_all_tests)
  string(SUBSTRING ${program} 0 1 first)
  string(SUBSTRING ${program} 1 -1 rest)
  string(TOUPPER ${first} first)
  zarn_gtest(${name} SOURCES ${ZARN_TESTS_DIR}/write_all/write_all_test.cpp LABELS ${ARG_LABELS})
  target_compile_definitions(${name} PRIVATE "WRITE_ALL_HEADER=\"${header}\"" "WRITE_ALL_NS=${ARG_NAMESPACE}"
    "WRITE_ALL_SUITE=${first}${rest}WriteAll")
  target_link_options(${name} PRIVATE -Wl,--wrap=write -Wl,--wrap=send)
endfunction()

# zarn_script_test(NAME SCRIPT path [ARGS ...] [LABELS ...] [TIMEOUT s])
# A test written as a shell script; it gets the tree locations in its
# environment and passes with exit status 0 (77 means skipped).
function(zarn_script_test name)
  cmake_parse_arguments(ARG "" "SCRIPT;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND bash ${ARG_SCRIPT} ${ARG_ARGS}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "ZARN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZARN_BINARY_DIR=${CMAKE_BINARY_DIR};ZARN_TESTS_DIR=${ZARN_TESTS_DIR}")
endfunction()

# libFuzzer programs are built only with clang and ZARN_FUZZ.
if(ZARN_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(ZARN_FUZZING ON)
else()
  set(ZARN_FUZZING OFF)
endif()

# zarn_fuzzer(NAME SOURCES a.cpp ... LIBS lib1 ... [SECONDS N] [SEEDS path ...]
#             [SEED_SCRIPT script] [OPTIONS -flag ...] [ENV VAR=value ...])
# A libFuzzer program; the libraries it links are instrumented for coverage
# too, so the fuzzer sees inside them.  The CI's fuzz step runs every one
# for SECONDS (default 30) from a scratch corpus holding the SEEDS (files
# or directories, copied) and what SEED_SCRIPT writes into the directory it
# is given, with the libFuzzer OPTIONS and the ENV settings.  Each call
# records one line of fuzzers.list in the build directory, which is all the
# step reads: name, program, seconds, seeds, seed script, settings and
# options, split by the ASCII unit separator (31), the members of a list
# inside a field by the record separator (30), so that no path or option
# text can split a field.  Does nothing unless ZARN_FUZZING.
function(zarn_fuzzer name)
  if(NOT ZARN_FUZZING)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SECONDS;SEED_SCRIPT" "SOURCES;LIBS;SEEDS;OPTIONS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${ZARN_TESTS_DIR})
  foreach(lib ${ARG_LIBS})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 30)
  endif()
  set(seeds "")
  foreach(seed ${ARG_SEEDS})
    get_filename_component(seed "${seed}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND seeds "${seed}")
  endforeach()
  if(ARG_SEED_SCRIPT)
    get_filename_component(ARG_SEED_SCRIPT "${ARG_SEED_SCRIPT}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(ASCII 31 us)
  string(ASCII 30 rs)
  set(fields "${name}" "${CMAKE_CURRENT_BINARY_DIR}/${name}" "${ARG_SECONDS}")
  foreach(members seeds ARG_SEED_SCRIPT ARG_ENV ARG_OPTIONS)
    list(JOIN ${members} "${rs}" joined)
    list(APPEND fields "${joined}")
  endforeach()
  list(JOIN fields "${us}" line)
  set_property(GLOBAL APPEND PROPERTY ZARN_FUZZER_LINES "${line}")
endfunction()

# Writes fuzzers.list from every zarn_fuzzer call; the root CMakeLists.txt
# calls it once, after all folders.
function(zarn_write_fuzzer_list)
  if(NOT ZARN_FUZZING)
    return()
  endif()
  get_property(lines GLOBAL PROPERTY ZARN_FUZZER_LINES)
  set(text "")
  foreach(line IN LISTS lines)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.list "${text}")
endfunction()

# Every target defined under DIR and its sub-folders, into OUT.
function(zarn_all_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zarn_all_targets(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Collects the library targets defined under DIR and its sub-folders into
# the variable OUT (a list of target names): static, object, shared and
# module libraries that the build makes, not those of test folders, which
# only test programs link.
function(zarn_collect_libraries dir out)
  zarn_all_targets(targets ${dir})
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source_dir})
    string(FIND "/${relative}/" "/tests/" in_tests)
    if(in_tests EQUAL -1 AND type MATCHES "^(STATIC|OBJECT|SHARED|MODULE)_LIBRARY$")
      list(APPEND found ${target})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes libraries.list in the build directory: one line per file
# of the project's library code, "target<TAB>file", where file is a static
# archive (its members are the objects), an object of an object library or
# a shared module taken whole.  The library-ending check reads it; the root
# CMakeLists.txt calls this once, after all folders.
function(zarn_write_library_list)
  zarn_collect_libraries(${CMAKE_SOURCE_DIR} targets)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      string(APPEND text "${target}\t$<JOIN:$<TARGET_OBJECTS:${target}>,\n${target}\t>\n")
    else()
      string(APPEND text "${target}\t$<TARGET_FILE:${target}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/libraries.list CONTENT "${text}")
endfunction()

# Sets OUT true when TARGET links the project's shared library (the device
# layer), itself or through the libraries it links.
function(zarn_links_devices out target)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(real ${lib} ALIASED_TARGET)
    if(real)
      set(lib ${real})
    endif()
    if(lib STREQUAL zarndev)
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
    if(NOT imported AND more)
      list(APPEND queue ${more})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The loader reads an empty entry of a library search path as the current
# directory, and CMake pads the build tree's search path with empty entries
# whenever an install rewrites it.  So only the programs and modules that
# link the device layer get a path, and the same one in the build tree as
# installed (beside them under ../lib), which the build tree meets with a
# link to the library where it is built.  The root CMakeLists.txt calls this
# once, after all folders.
function(zarn_set_library_paths)
  zarn_all_targets(targets ${CMAKE_SOURCE_DIR})
  get_target_property(devices_dir zarndev BINARY_DIR)
  cmake_path(SET devices_dir NORMALIZE "${devices_dir}")
  get_target_property(devices_name zarndev OUTPUT_NAME)
  if(NOT devices_name)
    set(devices_name zarndev)
  endif()
  set(devices_file ${CMAKE_SHARED_LIBRARY_PREFIX}${devices_name}${CMAKE_SHARED_LIBRARY_SUFFIX})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    zarn_links_devices(links ${target})
    if(NOT links)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES
      INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}" BUILD_WITH_INSTALL_RPATH ON)
    if(type STREQUAL EXECUTABLE)
      get_target_property(out_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    else()
      get_target_property(out_dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    endif()
    if(NOT out_dir)
      get_target_property(out_dir ${target} BINARY_DIR)
    endif()
    cmake_path(SET lib_dir NORMALIZE "${out_dir}/../${CMAKE_INSTALL_LIBDIR}")
    if(lib_dir STREQUAL devices_dir)
      continue()
    endif()
    file(MAKE_DIRECTORY ${lib_dir})
    file(RELATIVE_PATH link ${lib_dir} ${devices_dir}/${devices_file})
    file(CREATE_LINK ${link} ${lib_dir}/${devices_file} SYMBOLIC)
  endforeach()
endfunction()
