# The libraries compile with precompiled headers; ccache caches such compilations only when told
# to accept them (otherwise every compile bypasses the cache).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND}" -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Collects the sources below a folder; new files are picked up without touching CMake.
function(velmora_glob_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(result)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND result ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER result EXCLUDE REGEX "${pattern}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()


# Binds every function the given shared libraries call when they are loaded (the linker's
# "-z now" on these libraries alone): a function missing from the installed dependencies stops
# the start with the loader's message instead of ending the program at its first call, in the
# middle of a session. The libraries they bring along bind their own calls lazily, on first use,
# which keeps the start short.
function(velmora_bind_at_load)
  foreach(target IN LISTS ARGN)
    target_link_options(${target} PRIVATE "LINKER:-z,now")
  endforeach()
endfunction()

# Compiles the given libraries with hidden symbols, so that a shared library they are linked
# into exports only what it marks for export. Built as shared libraries themselves (the test
# builds), they export what their users link against.
function(velmora_hide_symbols)
  if(VELMORA_SHARED_LIBS)
    return()
  endif()
  set_target_properties(${ARGN} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Registers a GoogleTest executable with CTest as a few shards (one process each) instead of one
# process per test case: starting a large sanitized executable costs far more than most cases.
# ctest --output-on-failure shows a failing shard's output: the failed cases with their
# messages, or the case that was running when the process died. The shard count follows the number of TEST macros in the sources.
# LONG_CASES names further cases (Suite.Case) that run on their own, as the held-answer rounds do.
# DESKTOP_CASES names cases that run on their own on an X display with a window manager, as a user
# without privileges (tests/support/run_on_desktop.sh); the shards leave them out.
# NAME gives the tests' names (<name>.<shard>, <name>.<Suite.Case>) and their label; it defaults to
# the target. With NAME, the program holds other suites too: the shards run only the suites
# defined in SOURCES.
#   velmora_add_gtest_shards(<target> SOURCES <files...> [NAME name] [CASES_PER_SHARD n]
#                            [ENVIRONMENT vars...] [LONG_CASES Suite.Case...] [DESKTOP_CASES Suite.Case...])
function(velmora_add_gtest_shards target)
  cmake_parse_arguments(ARG "" "NAME;CASES_PER_SHARD" "SOURCES;ENVIRONMENT;LONG_CASES;DESKTOP_CASES" ${ARGN})
  if(NOT ARG_CASES_PER_SHARD)
    set(ARG_CASES_PER_SHARD 24)
  endif()
  set(name "${target}")
  if(ARG_NAME)
    set(name "${ARG_NAME}")
  endif()
  set(cases 0)
  set(rounds "")
  set(suites "")
  foreach(src IN LISTS ARG_SOURCES)
    if(src MATCHES "\\.cpp$")
      file(STRINGS "${src}" found REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
      list(LENGTH found n)
      math(EXPR cases "${cases} + ${n}")
      foreach(line IN LISTS found)
        string(REGEX REPLACE "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\1" suite "${line}")
        list(APPEND suites "${suite}")
      endforeach()
      # Cases that hold every user action's answer across a sign-out and a parish switch take
      # minutes under the sanitizers on a loaded machine: each runs on its own, with more time.
      file(STRINGS "${src}" held REGEX "^[ \t]*TEST_F[ \t]*\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]*Waiting(WhenTheUserSignsOut|AtASignOutOrSwitch)[A-Za-z0-9_]*")
      foreach(line IN LISTS held)
        string(REGEX REPLACE "^[ \t]*TEST_F[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+).*" "\\1.\\2" round "${line}")
        list(APPEND rounds "${round}")
      endforeach()
    endif()
  endforeach()
  list(APPEND rounds ${ARG_LONG_CASES})
  # Time-outs catch a case that hangs, not a slow machine: the sanitized build runs each case
  # several times slower, and at three runs a core a shard there took up to 300 s without hanging.
  set(shard_timeout 300)
  set(round_timeout 600)
  if(VELMORA_SANITIZE)
    set(shard_timeout 900)
    set(round_timeout 1200)
  endif()
  # The suites of these sources: a suite's cases are Suite.Case, a parameterised suite's
  # Prefix/Suite.Case/n, a typed suite's Suite/n.Case.
  set(own "")
  if(ARG_NAME)
    list(REMOVE_DUPLICATES suites)
    foreach(suite IN LISTS suites)
      # A suite of the same name in two folders would run in the shards of both.
      get_property(owner GLOBAL PROPERTY "VELMORA_SUITE_${target}_${suite}")
      if(owner AND NOT owner STREQUAL name)
        message(FATAL_ERROR "The test suite ${suite} is defined for both ${owner} and ${name}: rename one of them.")
      endif()
      set_property(GLOBAL PROPERTY "VELMORA_SUITE_${target}_${suite}" "${name}")
      list(APPEND own "${suite}.*" "*/${suite}.*" "${suite}/*")
    endforeach()
  endif()
  list(JOIN own ":" filter)
  set(apart ${rounds} ${ARG_DESKTOP_CASES})
  if(apart)
    list(JOIN apart ":" joined)
    string(APPEND filter "-${joined}")
  endif()
  set(shard_environment ${ARG_ENVIRONMENT})
  if(filter)
    list(APPEND shard_environment "GTEST_FILTER=${filter}")
  endif()
  # The rounds run for a minute or more each: in a fresh build folder, where CTest knows no test's
  # time yet, their cost starts them before the shards, instead of leaving one of them running
  # alone at the end of a run on a small machine.
  foreach(round IN LISTS ARG_DESKTOP_CASES)
    add_test(NAME "${name}.${round}"
      COMMAND bash "${PROJECT_SOURCE_DIR}/tests/support/run_on_desktop.sh" "$<TARGET_FILE:${target}>")
    set_tests_properties("${name}.${round}" PROPERTIES
      ENVIRONMENT "${ARG_ENVIRONMENT};GTEST_FILTER=${round}" LABELS "${name}" TIMEOUT ${round_timeout}
      SKIP_RETURN_CODE 77 COST 60)
  endforeach()
  foreach(round IN LISTS rounds)
    add_test(NAME "${name}.${round}" COMMAND ${target})
    set_tests_properties("${name}.${round}" PROPERTIES
      ENVIRONMENT "${ARG_ENVIRONMENT};GTEST_FILTER=${round}" LABELS "${name}" TIMEOUT ${round_timeout}
      COST 60)
  endforeach()
  math(EXPR shards "(${cases} + ${ARG_CASES_PER_SHARD} - 1) / ${ARG_CASES_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME "${name}.${index}" COMMAND ${target})
    set_tests_properties("${name}.${index}" PROPERTIES
      ENVIRONMENT "${shard_environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      LABELS "${name}" TIMEOUT ${shard_timeout})
  endforeach()
endfunction()

# Compiles the target's files in batches (unity build): the headers they share are parsed once
# and their inline code generated once per batch. Files of one batch share a translation unit,
# so names in anonymous namespaces must differ between the files of a target.
function(velmora_unity_build)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(target IN LISTS ARGN)
    # A class of one file may hold a type of that file's anonymous namespace; once the file is
    # included into a batch, GCC takes that for a header and warns (clang has no such warning).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# moc reads a header's includes only for the macros and Q_OBJECT classes they declare. Given the
# include path of the compiler, every moc run (one per header) preprocessed Qt's, the standard
# library's, gRPC's and protobuf's headers again: 148 s of processor time for the 146 headers of
# the user-interface library in the sanitized build, against 10 s when moc reads our own headers
# only. The generated files are the same but for the "#include" lines Qt's own headers ask moc to
# add for their property types (Q_MOC_INCLUDE), which none of our classes needs. A macro of ours
# that moc must expand lives in our headers, which moc still reads.
function(velmora_moc_project_headers_only)
  get_target_property(real_moc Qt6::moc IMPORTED_LOCATION)
  if(NOT real_moc)
    return()
  endif()
  set(wrapper "${PROJECT_BINARY_DIR}/velmora_moc")
  file(CONFIGURE OUTPUT "${wrapper}.in" @ONLY CONTENT [[#!/bin/sh
# Generated by cmake/VelmoraHelpers.cmake: runs moc with the include folders of this project only.
for arg do
  shift
  case "$arg" in
    -I@PROJECT_SOURCE_DIR@|-I@PROJECT_SOURCE_DIR@/*|-I@PROJECT_BINARY_DIR@|-I@PROJECT_BINARY_DIR@/*) ;;
    -I*) continue ;;
  esac
  set -- "$@" "$arg"
done
exec "@real_moc@" "$@"
]])
  file(COPY_FILE "${wrapper}.in" "${wrapper}" ONLY_IF_DIFFERENT)
  file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(folders "${PROJECT_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_directory_property(targets DIRECTORY "${folder}" BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
    get_directory_property(children DIRECTORY "${folder}" SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
endfunction()
