# Resources of the user interface: the bundled fonts and the licence texts of everything the
# program ships. Included from lib/CMakeLists.txt after the targets exist.

# Fonts: Roboto and Google's Material Icons come from the Debian font packages, the community
# Material Design Icons font is kept in the repository (lib/resources/fonts) with its licence.
set(VELMORA_ROBOTO_DIR "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF" CACHE PATH "Folder of the Roboto TTF files")
set(VELMORA_MATERIAL_ICONS_TTF "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
    CACHE FILEPATH "Google's Material Icons font")
set(VELMORA_FONT_FILES
  "${VELMORA_ROBOTO_DIR}/Roboto-Light.ttf"
  "${VELMORA_ROBOTO_DIR}/Roboto-Regular.ttf"
  "${VELMORA_ROBOTO_DIR}/Roboto-Medium.ttf"
  "${VELMORA_ROBOTO_DIR}/Roboto-Bold.ttf"
  "${VELMORA_ROBOTO_DIR}/Roboto-Italic.ttf"
  "${VELMORA_MATERIAL_ICONS_TTF}"
  "${LIB_DIR}/resources/fonts/materialdesignicons-webfont.ttf")
foreach(font IN LISTS VELMORA_FONT_FILES)
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "Font file missing: ${font} (install fonts-roboto-unhinted and fonts-material-design-icons-iconfont)")
  endif()
  get_filename_component(font_name "${font}" NAME)
  set_source_files_properties("${font}" PROPERTIES QT_RESOURCE_ALIAS "${font_name}")
endforeach()
# Stored as they are: the font database reads them in place, without a copy at start-up.
qt_add_resources(velmora_ui "velmora_fonts" PREFIX "/velmora/fonts" OPTIONS -no-compress FILES ${VELMORA_FONT_FILES})

# Licences: one JSON document generated at build time from the copyright files of the Debian
# packages whose libraries and fonts the program links or bundles, plus the committed font licence.
set(VELMORA_LICENSE_SOURCES
  "Qt (Core, Gui, Widgets, Network)|libqt6core6"
  "Qt Charts|libqt6charts6"
  "Qt PDF|libqt6pdf6"
  "Qt SVG|libqt6svg6"
  "QCoro|libqcoro6core0"
  "gRPC|libgrpc++1.51"
  "Protocol Buffers|libprotobuf32"
  "OpenSSL|libssl3"
  "ICU|libicu72"
  "zlib|zlib1g"
  "Abseil|libabsl20220623"
  "RE2|libre2-9"
  "c-ares|libc-ares2"
  "Roboto (font)|fonts-roboto-unhinted"
  "Material Icons (font)|fonts-material-design-icons-iconfont"
  "Material Design Icons (font)|${LIB_DIR}/resources/fonts/materialdesignicons-LICENSE.txt")
set(VELMORA_LICENSE_DEPENDS)
foreach(entry IN LISTS VELMORA_LICENSE_SOURCES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 1 source)
  if(IS_ABSOLUTE "${source}")
    list(APPEND VELMORA_LICENSE_DEPENDS "${source}")
  elseif(EXISTS "/usr/share/doc/${source}/copyright")
    list(APPEND VELMORA_LICENSE_DEPENDS "/usr/share/doc/${source}/copyright")
  endif()
endforeach()
set(VELMORA_LICENSES_JSON "${CMAKE_CURRENT_BINARY_DIR}/generated/licenses/licenses.json")
string(REPLACE ";" "^^" VELMORA_LICENSE_SOURCES_ARG "${VELMORA_LICENSE_SOURCES}")
add_custom_command(
  OUTPUT "${VELMORA_LICENSES_JSON}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCES=${VELMORA_LICENSE_SOURCES_ARG}" "-DOUTPUT=${VELMORA_LICENSES_JSON}"
          -P "${LIB_DIR}/cmake/ui/generate_licenses.cmake"
  DEPENDS "${LIB_DIR}/cmake/ui/generate_licenses.cmake" ${VELMORA_LICENSE_DEPENDS}
  COMMENT "Collecting licence texts"
  VERBATIM)
set_source_files_properties("${VELMORA_LICENSES_JSON}" PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS "licenses.json")
qt_add_resources(velmora_ui "velmora_licenses" PREFIX "/velmora/licenses" FILES "${VELMORA_LICENSES_JSON}")

# The application's logo, our own mark drawn by lib/resources/icons/generate_logo.py.
set(VELMORA_LOGO "${LIB_DIR}/resources/icons/vp_logo_tran.png")
set_source_files_properties("${VELMORA_LOGO}" PROPERTIES QT_RESOURCE_ALIAS "assets/icons/vp_logo_tran.png")
qt_add_resources(velmora_ui "velmora_logo" PREFIX "/velmora" FILES "${VELMORA_LOGO}")

# The file-type icons of the document lists, drawn by lib/resources/icons/generate_filetype_icons.py.
set(VELMORA_FILETYPE_ICONS)
foreach(kind IN ITEMS pdf word excel csv image file)
  set(icon "${LIB_DIR}/resources/icons/filetypes/${kind}.png")
  set_source_files_properties("${icon}" PROPERTIES QT_RESOURCE_ALIAS "assets/icons/filetypes/${kind}.png")
  list(APPEND VELMORA_FILETYPE_ICONS "${icon}")
endforeach()
qt_add_resources(velmora_ui "velmora_filetype_icons" PREFIX "/velmora" FILES ${VELMORA_FILETYPE_ICONS})

# The blank Office documents a new document starts from, written by
# lib/resources/templates/generate_blank_documents.py.
set(VELMORA_BLANK_DOCUMENTS
  "${LIB_DIR}/resources/templates/empty.docx" "${LIB_DIR}/resources/templates/empty.xlsx"
  "${LIB_DIR}/resources/templates/empty.pptx")
foreach(blank IN LISTS VELMORA_BLANK_DOCUMENTS)
  get_filename_component(blank_name "${blank}" NAME)
  set_source_files_properties("${blank}" PROPERTIES QT_RESOURCE_ALIAS "assets/templates/${blank_name}")
endforeach()
qt_add_resources(velmora_ui "velmora_templates" PREFIX "/velmora" FILES ${VELMORA_BLANK_DOCUMENTS})
