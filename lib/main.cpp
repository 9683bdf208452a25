// Entry of the application library. The host loads this library and calls the exported,
// versioned entry function; the start sequence lives behind it.
extern "C" __attribute__((visibility("default"))) int velmora_app_abi_version() { return 1; }
