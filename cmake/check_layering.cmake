# Fails on an include that points the wrong way between the layers of cmake/VelmoraLayers.cmake.
#
#   cmake -DVELMORA_ROOT=<source tree> -DQT_HEADERS_DIR=<Qt's include folder> -P check_layering.cmake
#       scans <source tree>/lib and <source tree>/platform;
#   cmake -DSELF_TEST_DIR=<scratch folder> -DQT_HEADERS_DIR=<...> -P check_layering.cmake
#       writes a small tree with one wrong include of each kind (and right ones) and checks that the
#       scan reports exactly the wrong ones.
#
# The rules:
#   [logic-includes-ui]      logic includes no user interface of lib/;
#   [logic-includes-widgets] logic includes no header of a Qt widget module (<QWidget>, <QtWidgets/...>);
#   [includes-app]           only lib/app itself and the entry point include lib/app;
#   [shared-includes-upper]  shared controls include neither the shell, pages, features nor modules;
#   [platform-includes-lib]  platform/ includes nothing of lib/;
#   [areas-include-each-other] an area of lib/modules or lib/features (one module, one feature)
#                            includes no area that includes it back, directly or through others;
#   [no-layer]               every C++ file below lib/ lies in a layer.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/VelmoraLayers.cmake")

if(NOT QT_HEADERS_DIR OR NOT IS_DIRECTORY "${QT_HEADERS_DIR}/QtWidgets")
  message(FATAL_ERROR "QT_HEADERS_DIR must name Qt's include folder (the one holding QtWidgets/)")
endif()

velmora_folders_regex(VELMORA_APP_REGEX app)
velmora_folders_regex(VELMORA_SHARED_REGEX shared)
velmora_folders_regex(VELMORA_SHARED_FORBIDDEN_REGEX ${VELMORA_SHARED_FORBIDDEN_FOLDERS})
# The top folders of lib/ an include may start with ("core/...", "app/...").
set(VELMORA_LIB_TOP_FOLDERS)
foreach(folder IN LISTS VELMORA_LOGIC_FOLDERS VELMORA_UI_FOLDERS)
  string(REGEX REPLACE "/.*" "" top "${folder}")
  list(APPEND VELMORA_LIB_TOP_FOLDERS "${top}")
endforeach()
list(REMOVE_DUPLICATES VELMORA_LIB_TOP_FOLDERS)
list(JOIN VELMORA_LIB_TOP_FOLDERS "|" VELMORA_LIB_TOP_ALTERNATIVES)

# TRUE when <name> (as written between angle brackets) is a header of a Qt widget module.
function(_layering_is_widget_header name out)
  set(result FALSE)
  if(name MATCHES "^([A-Za-z0-9]+)/")
    if(CMAKE_MATCH_1 IN_LIST VELMORA_QT_UI_MODULES)
      set(result TRUE)
    endif()
  elseif(name MATCHES "^[Qq]")
    foreach(module IN LISTS VELMORA_QT_UI_MODULES)
      if(EXISTS "${QT_HEADERS_DIR}/${module}/${name}")
        set(result TRUE)
      endif()
    endforeach()
    if(result)
      foreach(module IN LISTS VELMORA_QT_LOGIC_MODULES)
        if(EXISTS "${QT_HEADERS_DIR}/${module}/${name}")
          set(result FALSE)
        endif()
      endforeach()
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Where a quoted include of <from> (relative to <root>) leads: "lib" with the path below lib/,
# "platform", or "" for anything else (generated headers, proto, third-party).
function(_layering_resolve root from include out_kind out_path)
  set(kind "")
  set(path "")
  get_filename_component(from_dir "${from}" DIRECTORY)
  if(include MATCHES "^lib/(.*)$")
    set(kind lib)
    set(path "${CMAKE_MATCH_1}")
  elseif(include MATCHES "^(${VELMORA_LIB_TOP_ALTERNATIVES})/")
    set(kind lib)
    set(path "${include}")
  elseif(include MATCHES "^platform/")
    set(kind platform)
  elseif(EXISTS "${root}/${from_dir}/${include}")
    get_filename_component(full "${root}/${from_dir}/${include}" ABSOLUTE)
    file(RELATIVE_PATH relative "${root}" "${full}")
    if(relative MATCHES "^lib/(.*)$")
      set(kind lib)
      set(path "${CMAKE_MATCH_1}")
    elseif(relative MATCHES "^platform/")
      set(kind platform)
    endif()
  endif()
  set(${out_kind} "${kind}" PARENT_SCOPE)
  set(${out_path} "${path}" PARENT_SCOPE)
endfunction()

# TRUE when the area <to> is reached from the area <from> along <edges> ("a>b", one per pair of
# areas of which a includes b).
function(_layering_area_reaches from to edges out)
  set(seen "${from}")
  set(queue "${from}")
  set(result FALSE)
  while(queue AND NOT result)
    list(POP_FRONT queue current)
    string(LENGTH "${current}>" prefix_length)
    foreach(edge IN LISTS edges)
      string(FIND "${edge}" "${current}>" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
      string(SUBSTRING "${edge}" ${prefix_length} -1 next)
      if(next STREQUAL to)
        set(result TRUE)
        break()
      endif()
      if(NOT next IN_LIST seen)
        list(APPEND seen "${next}")
        list(APPEND queue "${next}")
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every wrong-way include below <root>/lib and <root>/platform, one entry per finding:
# "<file>: #include <what> [rule]".
function(velmora_check_layering root out)
  set(findings)
  # Includes from one area into another: "<from>><to>" and, in the same order, where each is.
  set(area_includes)
  set(area_wheres)
  file(GLOB_RECURSE lib_files RELATIVE "${root}/lib" "${root}/lib/*.cpp" "${root}/lib/*.h")
  file(GLOB_RECURSE platform_files RELATIVE "${root}" "${root}/platform/*.cpp" "${root}/platform/*.h")
  list(SORT lib_files)
  list(SORT platform_files)
  set(files)
  foreach(file IN LISTS lib_files)
    list(APPEND files "lib/${file}")
  endforeach()
  list(APPEND files ${platform_files})

  foreach(file IN LISTS files)
    set(layer "")
    set(in_lib FALSE)
    if(file MATCHES "^lib/(.*)$")
      set(in_lib TRUE)
      set(own "${CMAKE_MATCH_1}")
      velmora_layer_of("${own}" layer)
      if(layer STREQUAL "")
        list(APPEND findings "${file}: lies in no layer [no-layer]")
      endif()
    endif()
    file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(bracket "${CMAKE_MATCH_1}")
      set(include "${CMAKE_MATCH_2}")
      if(bracket STREQUAL "<")
        set(where "${file}: #include <${include}>")
      else()
        set(where "${file}: #include \"${include}\"")
      endif()
      if(bracket STREQUAL "<")
        if(layer STREQUAL "logic")
          _layering_is_widget_header("${include}" widget)
          if(widget)
            list(APPEND findings "${where} [logic-includes-widgets]")
          endif()
        endif()
        continue()
      endif()

      _layering_resolve("${root}" "${file}" "${include}" kind target)
      if(NOT kind STREQUAL "lib")
        continue()
      endif()
      if(NOT in_lib)
        list(APPEND findings "${where} [platform-includes-lib]")
        continue()
      endif()
      velmora_layer_of("${target}" target_layer)
      if(layer STREQUAL "logic" AND target_layer STREQUAL "ui")
        list(APPEND findings "${where} [logic-includes-ui]")
      endif()
      if(target MATCHES "${VELMORA_APP_REGEX}" AND NOT own MATCHES "${VELMORA_APP_REGEX}"
         AND NOT layer STREQUAL "entry")
        list(APPEND findings "${where} [includes-app]")
      endif()
      if(own MATCHES "${VELMORA_SHARED_REGEX}" AND target MATCHES "${VELMORA_SHARED_FORBIDDEN_REGEX}")
        list(APPEND findings "${where} [shared-includes-upper]")
      endif()
      velmora_area_of("${own}" own_area)
      velmora_area_of("${target}" target_area)
      if(own_area AND target_area AND NOT own_area STREQUAL target_area)
        list(APPEND area_includes "${own_area}>${target_area}")
        list(APPEND area_wheres "${where}")
      endif()
    endforeach()
  endforeach()

  # An include from one area into another is wrong when the other reaches back.
  set(area_edges ${area_includes})
  list(REMOVE_DUPLICATES area_edges)
  set(closing)
  foreach(edge IN LISTS area_edges)
    string(REPLACE ">" ";" pair "${edge}")
    list(GET pair 0 from_area)
    list(GET pair 1 to_area)
    _layering_area_reaches("${to_area}" "${from_area}" "${area_edges}" back)
    if(back)
      list(APPEND closing "${edge}")
    endif()
  endforeach()
  foreach(edge where IN ZIP_LISTS area_includes area_wheres)
    if(edge IN_LIST closing)
      string(REPLACE ">" ";" pair "${edge}")
      list(GET pair 0 from_area)
      list(GET pair 1 to_area)
      list(APPEND findings
           "${where} [areas-include-each-other] (${to_area} includes ${from_area}, directly or through other areas)")
    endif()
  endforeach()
  set(${out} ${findings} PARENT_SCOPE)
endfunction()

# ------------------------------------------------------------------------------------------------
# The self-test: a tree of files with one include each; the bad ones name the finding they cause.
function(_layering_self_test dir)
  file(REMOVE_RECURSE "${dir}")
  # file | include line | expected rule ("" when the include is right)
  set(cases
    "lib/core/data/repo.h|#include \"shared/theme/app_theme.h\"|logic-includes-ui"
    "lib/core/services/service.cpp|#include \"core/shell/main_shell.h\"|logic-includes-ui"
    "lib/core/providers/nav.h|#include \"core/widgets/no_connection_screen.h\"|logic-includes-ui"
    "lib/core/session/session.cpp|#include \"features/account/presentation/menu.h\"|logic-includes-ui"
    "lib/modules/members/state/store.h|#include \"modules/members/presentation/page.h\"|logic-includes-ui"
    "lib/core/updater/gate.cpp|#include \"presentation/update_page.h\"|logic-includes-ui"
    "lib/modules/members/data/repository.cpp|#include <QWidget>|logic-includes-widgets"
    "lib/core/utils/util.cpp|  #  include <QtWidgets/QLabel>|logic-includes-widgets"
    "lib/core/utils/chart.cpp|#include <QChartView>|logic-includes-widgets"
    "lib/core/utils/dialog.cpp|#include <QApplication>|logic-includes-widgets"
    "lib/core/config/config.cpp|#include \"app/app.h\"|includes-app"
    "lib/core/config/config.cpp|#include \"app/app.h\"|logic-includes-ui"
    "lib/core/widgets/screen.cpp|#include \"app/app_router.h\"|includes-app"
    "lib/shared/components/button.cpp|#include \"app/app.h\"|includes-app"
    "lib/features/account/account.cpp|#include \"lib/app/app.h\"|includes-app"
    "lib/shared/components/bar.cpp|#include \"core/shell/main_shell.h\"|shared-includes-upper"
    "lib/shared/dialogs/dialog.cpp|#include \"features/help/licenses_page.h\"|shared-includes-upper"
    "lib/shared/layout/layout.cpp|#include \"core/auth/presentation/pages/login_page.h\"|shared-includes-upper"
    "lib/shared/layout/frame.cpp|#include \"modules/members/state/store.h\"|shared-includes-upper"
    "platform/router/router.cpp|#include \"core/config/config.h\"|platform-includes-lib"
    "platform/state/state.h|#include \"lib/shared/theme/app_theme.h\"|platform-includes-lib"
    "lib/misc/stray.cpp|#include <QString>|no-layer"
    # Two areas including each other, and three in a ring.
    "lib/modules/members/presentation/view.cpp|#include \"modules/search/state/input.h\"|areas-include-each-other"
    "lib/modules/search/data/repository.cpp|#include \"modules/members/mappers/mapper.h\"|areas-include-each-other"
    "lib/features/search_result/list.h|#include \"modules/documents/models/document.h\"|areas-include-each-other"
    "lib/modules/documents/presentation/drawer.cpp|#include \"modules/events/models/event.h\"|areas-include-each-other"
    "lib/modules/events/presentation/tile.cpp|#include \"features/search_result/list.h\"|areas-include-each-other"
    # Right ones.
    "lib/core/shell/shell.cpp|#include \"shared/theme/app_theme.h\"|"
    "lib/core/auth/presentation/pages/login_page.h|#include <QWidget>|"
    "lib/core/data/data.cpp|#include <QPainter>|"
    "lib/core/data/action.cpp|#include <qaction.h>|"
    "lib/core/data/config_user.cpp|#include \"core/config/config.h\"|"
    "lib/core/data/generated_user.cpp|#include \"build_info.h\"|"
    "lib/core/data/commented.cpp|// #include \"app/app.h\"|"
    "lib/core/updater/presentation/update_page.h|#include \"core/updater/gate.h\"|"
    "lib/app/app.h|#include \"core/shell/main_shell.h\"|"
    "lib/app/app_router.h|#include \"app/app.h\"|"
    "lib/main.cpp|#include \"app/app_start.h\"|"
    "lib/shared/theme/app_theme.h|#include \"core/utils/localized_text.h\"|"
    "lib/modules/members/presentation/page.h|#include \"modules/members/state/store.h\"|"
    "lib/modules/members/state/store.cpp|#include \"store.h\"|"
    "lib/features/help/licenses_page.h|#include \"shared/dialogs/dialog.h\"|"
    # One way only: key management -> person search -> members, and what areas share below them.
    "lib/features/person_search/dialog.cpp|#include \"modules/members/models/person.h\"|"
    "lib/modules/key_management/presentation/form.cpp|#include \"features/person_search/dialog.h\"|"
    "lib/modules/members/state/list.h|#include \"core/results/result_model.h\"|"
    "lib/modules/worktime/state/watch.cpp|#include \"modules/worktime/models/day.h\"|"
    "platform/router/route_outlet.h|#include <QStackedWidget>|"
    "platform/router/router.h|#include \"platform/state/state.h\"|")

  set(expected)
  foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" parts "${entry}")
    list(LENGTH parts count)
    list(GET parts 0 file)
    list(GET parts 1 line)
    set(rule "")
    if(count GREATER 2)
      list(GET parts 2 rule)
    endif()
    file(WRITE "${dir}/${file}" "// fixture\n${line}\n")
    if(rule)
      list(APPEND expected "${file}|${rule}")
    endif()
  endforeach()

  velmora_check_layering("${dir}" findings)

  set(failures)
  foreach(entry IN LISTS expected)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 rule)
    set(found FALSE)
    foreach(finding IN LISTS findings)
      string(FIND "${finding}" "${file}: " at)
      string(FIND "${finding}" "[${rule}]" rule_at)
      if(at EQUAL 0 AND NOT rule_at EQUAL -1)
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      list(APPEND failures "not reported: ${file} [${rule}]")
    endif()
  endforeach()
  foreach(finding IN LISTS findings)
    set(wanted FALSE)
    foreach(entry IN LISTS expected)
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 file)
      list(GET parts 1 rule)
      string(FIND "${finding}" "${file}: " at)
      string(FIND "${finding}" "[${rule}]" rule_at)
      if(at EQUAL 0 AND NOT rule_at EQUAL -1)
        set(wanted TRUE)
      endif()
    endforeach()
    if(NOT wanted)
      list(APPEND failures "reported although right: ${finding}")
    endif()
  endforeach()

  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The include check is wrong on its fixture:\n  ${text}")
  endif()
  list(LENGTH expected wrong)
  message(STATUS "The include check reports each of the ${wrong} wrong includes of its fixture and nothing else.")
endfunction()

if(SELF_TEST_DIR)
  _layering_self_test("${SELF_TEST_DIR}")
elseif(VELMORA_ROOT)
  velmora_check_layering("${VELMORA_ROOT}" findings)
  if(findings)
    list(JOIN findings "\n  " text)
    message(FATAL_ERROR "Includes that point the wrong way (see cmake/VelmoraLayers.cmake):\n  ${text}")
  endif()
  message(STATUS "Every include of lib/ and platform/ points the right way.")
else()
  message(FATAL_ERROR "Give VELMORA_ROOT (the tree to check) or SELF_TEST_DIR (a scratch folder for the self-test).")
endif()
