# The application library builds in batches of files (see velmora_unity_build).
velmora_unity_build(velmora_core velmora_ui)
# Batches of 32: the files of a module share their templates and coroutine frames, which a batch
# instantiates and generates once. A cold compile of both libraries on two cores took, in processor
# seconds (and the largest compile's memory), the sizes of one row compiled side by side:
#                       batches of 16    32              48
#   sanitized           1180 (1.2 GB)    799 (1.9 GB)    743 (2.0 GB)
#   optimized            773 (1.2 GB)    548 (1.6 GB)
#   optimized, again                     469 (1.6 GB)    562 (1.9 GB)
# Beyond 32 the optimizer spends more on the larger files than the batch saves, an edited file
# recompiles more (its batch took 87 s instead of 51 s optimized) and more names of different
# files meet.
set_target_properties(velmora_core velmora_ui PROPERTIES UNITY_BUILD_BATCH_SIZE 32)
