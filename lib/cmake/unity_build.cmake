# The application library builds in batches of files (see velmora_unity_build).
velmora_unity_build(velmora_core velmora_ui)
# Batches of 32: the files of a module share their templates and coroutine frames, which a batch
# instantiates and generates once. A cold compile of both libraries on two cores took, in processor
# seconds (and the largest compile's memory):
#               batches of 16    32               48
#   sanitized   1180 (1.2 GB)    799 (1.9 GB)     743 (2.0 GB)
#   optimized    773 (1.2 GB)    548 (1.6 GB)
# 32 compiles in a third less than 16; 48 saves another 7 % only, needs still more distinct
# names and makes an edited file recompile half as many files again.
set_target_properties(velmora_core velmora_ui PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
