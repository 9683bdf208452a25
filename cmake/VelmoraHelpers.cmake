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

