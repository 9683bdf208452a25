# The application library builds in batches of files (see velmora_unity_build).
velmora_unity_build(velmora_core velmora_ui)
