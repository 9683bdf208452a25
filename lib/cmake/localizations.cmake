# The text tables of the four languages, generated from one table file into velmora_core.
set(VELMORA_L10N_TABLE "${LIB_DIR}/core/generated/app_localizations.tsv")
set(VELMORA_L10N_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/localizations/generate_app_localizations.cmake")
set(VELMORA_L10N_OUT "${CMAKE_CURRENT_BINARY_DIR}/generated/core/generated")
set(VELMORA_L10N_FILES "${VELMORA_L10N_OUT}/app_localizations.h" "${VELMORA_L10N_OUT}/app_localizations.cpp")
foreach(language de en fr it)
  list(APPEND VELMORA_L10N_FILES "${VELMORA_L10N_OUT}/app_localizations_${language}.h"
    "${VELMORA_L10N_OUT}/app_localizations_${language}.cpp")
endforeach()

file(MAKE_DIRECTORY "${VELMORA_L10N_OUT}")
add_custom_command(
  OUTPUT ${VELMORA_L10N_FILES}
  COMMAND "${CMAKE_COMMAND}" "-DINPUT=${VELMORA_L10N_TABLE}" "-DOUTPUT_DIR=${VELMORA_L10N_OUT}"
          -P "${VELMORA_L10N_SCRIPT}"
  DEPENDS "${VELMORA_L10N_TABLE}" "${VELMORA_L10N_SCRIPT}"
  COMMENT "Generating the text tables from app_localizations.tsv"
  VERBATIM)
set_source_files_properties(${VELMORA_L10N_FILES} PROPERTIES GENERATED TRUE SKIP_AUTOGEN ON)
add_custom_target(velmora_localizations DEPENDS ${VELMORA_L10N_FILES})
target_sources(velmora_core PRIVATE ${VELMORA_L10N_FILES})
add_dependencies(velmora_core velmora_localizations)
