#pragma once
// The mode lives with the widget-free utilities, where module state can use it too.
#include "core/utils/active_data_view_mode.h"
