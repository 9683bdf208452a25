#include "core/providers/super_global_provider.h"
