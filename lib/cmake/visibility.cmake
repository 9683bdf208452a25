# The application library exports its entry function only. Everything linked into it is compiled
# with hidden symbols; the version script also hides what the standard library's headers mark
# visible (template instances, type information) and what generated resource code defines.
velmora_hide_symbols(velmora_core velmora_ui)
set(VELMORA_APP_EXPORTS "${CMAKE_CURRENT_BINARY_DIR}/velmora_app.exports")
file(WRITE "${VELMORA_APP_EXPORTS}" "{\n  global: app_library_entry_v1;\n  local: *;\n};\n")
target_link_options(velmora_app PRIVATE "LINKER:--version-script=${VELMORA_APP_EXPORTS}")
set_property(TARGET velmora_app APPEND PROPERTY LINK_DEPENDS "${VELMORA_APP_EXPORTS}")
# The library binds its own calls when the host loads it; in the test builds, where the code sits
# in libraries of its own, those do.
velmora_bind_at_load(velmora_app)
if(VELMORA_SHARED_LIBS)
  velmora_bind_at_load(velmora_core velmora_ui velmora_platform velmora_platform_core velmora_proto)
endif()
