# The application library exports its entry function only: everything linked into it is
# compiled with hidden symbols.
velmora_hide_symbols(velmora_core velmora_ui)
