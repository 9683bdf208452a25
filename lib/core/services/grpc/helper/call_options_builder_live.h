#pragma once
// The live-stream options builder lives beside the data builder.
#include "core/services/grpc/helper/call_options_builder_data.h"
