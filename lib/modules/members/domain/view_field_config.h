#pragma once

namespace velmora {

// What a view field's configuration document says about the placement; only whether the field
// is hidden matters to the client.
struct ViewFieldConfig {
  bool isHidden = false;

  bool operator==(const ViewFieldConfig&) const = default;
};

}  // namespace velmora
