# The two layers of the application library, by folder below lib/. The libraries (lib/CMakeLists.txt)
# and the include check (cmake/check_layering.cmake) both read these lists, so a folder is put in
# its layer once, here. "*" in a folder stands for any one folder name.
#
# Widget-free logic (velmora_core): services, data, state, configuration, utilities; each module's
# models, repositories, state and rules.
set(VELMORA_LOGIC_FOLDERS core modules/*)
# User interface (velmora_ui); it wins over the logic folders it lies in.
set(VELMORA_UI_FOLDERS
  app                        # the root, its router and the module list
  shared                     # controls, dialogs, layout, theme
  features                   # account menu, help pages
  core/shell                 # the shell: title bar, navigation, status bar, messages
  core/widgets               # screens and indicators of the core
  core/*/presentation        # pages and panels of a core area (sign-in, console, update gate)
  modules/*/presentation)    # a module's pages, drawer, command bars and dialogs
# The library's entry point (velmora_app), the only file outside lib/app that starts the root.
set(VELMORA_ENTRY_FILES main.cpp)

# What shared controls may not see besides lib/app: the shell, the pages and the parts built on them.
set(VELMORA_SHARED_FORBIDDEN_FOLDERS core/shell features modules core/*/presentation)

# The folders whose subfolders are areas of their own (a module, a feature): two areas never include
# each other, directly or through other areas; what they share lies below them (lib/core, lib/shared).
set(VELMORA_AREA_PARENTS modules features)

# Qt modules whose headers are widgets; the logic includes none of them.
set(VELMORA_QT_UI_MODULES QtWidgets QtCharts QtPdfWidgets QtSvgWidgets QtOpenGLWidgets QtPrintSupport)
# Qt modules without widgets; a header that also exists here (QtGui's qaction.h, ...) is not a widget header.
set(VELMORA_QT_LOGIC_MODULES QtCore QtGui QtNetwork QtPdf QtSvg)

# The regular expression matching a path below lib/ that lies in one of the folders.
function(velmora_folders_regex out)
  set(alternatives)
  foreach(folder IN LISTS ARGN)
    string(REGEX REPLACE "([.+?^$()|\\[\\]])" "\\\\\\1" escaped "${folder}")
    string(REPLACE "*" "[^/]+" escaped "${escaped}")
    list(APPEND alternatives "${escaped}")
  endforeach()
  list(JOIN alternatives "|" joined)
  set(${out} "^(${joined})/" PARENT_SCOPE)
endfunction()

# The layer of a path below lib/ ("core/data/x.h"): ui, logic, entry, or empty when none.
function(velmora_layer_of path out)
  velmora_folders_regex(ui_regex ${VELMORA_UI_FOLDERS})
  velmora_folders_regex(logic_regex ${VELMORA_LOGIC_FOLDERS})
  if(path IN_LIST VELMORA_ENTRY_FILES)
    set(layer entry)
  elseif(path MATCHES "${ui_regex}")
    set(layer ui)
  elseif(path MATCHES "${logic_regex}")
    set(layer logic)
  else()
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# The area of a path below lib/ ("modules/search"), or empty when it lies in none.
function(velmora_area_of path out)
  list(JOIN VELMORA_AREA_PARENTS "|" parents)
  if(path MATCHES "^((${parents})/[^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The sources below `lib_dir`, by layer: <prefix>_LOGIC, <prefix>_UI, <prefix>_ENTRY. A C++ file in
# no layer stops the configuration.
function(velmora_layer_sources lib_dir prefix)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE "${lib_dir}"
    "${lib_dir}/*.cpp" "${lib_dir}/*.h" "${lib_dir}/*.qrc")
  list(SORT found)
  set(logic)
  set(ui)
  set(entry)
  foreach(path IN LISTS found)
    velmora_layer_of("${path}" layer)
    if(layer STREQUAL "logic")
      list(APPEND logic "${lib_dir}/${path}")
    elseif(layer STREQUAL "ui")
      list(APPEND ui "${lib_dir}/${path}")
    elseif(layer STREQUAL "entry")
      list(APPEND entry "${lib_dir}/${path}")
    elseif(path MATCHES "\\.(cpp|h)$")
      message(FATAL_ERROR "lib/${path} lies in no layer: put it below a folder of cmake/VelmoraLayers.cmake")
    endif()
  endforeach()
  set(${prefix}_LOGIC ${logic} PARENT_SCOPE)
  set(${prefix}_UI ${ui} PARENT_SCOPE)
  set(${prefix}_ENTRY ${entry} PARENT_SCOPE)
endfunction()
