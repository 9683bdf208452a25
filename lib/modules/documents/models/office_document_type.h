#pragma once

namespace velmora {

// The blank Office documents the user can create.
enum class OfficeDocumentType { word = 0, excel = 1, powerpoint = 2 };

}  // namespace velmora
