#pragma once

#include <QObject>

namespace velmora {

// Whether this version must be updated before it can be used. Shared by the whole process
// (not part of the provider scope); false at start. The router sends every location to the
// update page while it is raised.
class UpdateGate : public QObject {
  Q_OBJECT
 public:
  static UpdateGate& instance();

  static bool updateRequired() { return instance().required_; }
  static void setUpdateRequired(bool required);

 signals:
  void updateRequiredChanged(bool required);

 private:
  UpdateGate() = default;
  bool required_ = false;
};

}  // namespace velmora
