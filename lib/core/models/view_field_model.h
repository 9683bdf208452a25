#pragma once

#include <cstdint>

#include <QString>

namespace velmora {

// Placement of a field in a configured view (person or household).
struct ViewFieldModel {
  int64_t id = 0;
  int64_t fieldId = 0;
  int64_t viewConfId = 0;
  int row = 0;
  int rowSpan = 0;
  int column = 0;
  int columnSpan = 0;
  QString viewfieldConf;  // XML configuration document of the placement
  bool isHh = false;

  bool operator==(const ViewFieldModel&) const = default;
};

}  // namespace velmora
