#pragma once

// Packing and unpacking of Any payloads lives with the protocol library, so that the client, the
// fake backend and the tests share one implementation.
#include "wire/any_packing.h"
