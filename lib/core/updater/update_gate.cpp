/*
 * Holds one process-wide gate created on first use; setting the flag emits updateRequiredChanged
 * only when the value actually changes, so repeated calls are silent.
 */
#include "core/updater/update_gate.h"

namespace velmora {

UpdateGate& UpdateGate::instance() {
  static UpdateGate gate;
  return gate;
}

void UpdateGate::setUpdateRequired(bool required) {
  UpdateGate& gate = instance();
  if (gate.required_ == required) return;
  gate.required_ = required;
  emit gate.updateRequiredChanged(required);
}

}  // namespace velmora
