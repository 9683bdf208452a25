#pragma once

#include <cstdint>

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

// The rooms a key set opens: one tile per assignment with a remove button, and "Raum hinzufügen".
class RoomAssignmentSection : public QWidget {
  Q_OBJECT
 public:
  RoomAssignmentSection(platform::ProviderContainer& providers, int64_t tenantId, int64_t keyId,
                        QWidget* parent = nullptr);

  QPushButton* addButton() const { return add_; }
  // The tiles shown, in list order.
  QList<QWidget*> tiles() const;
  // The text shown instead of tiles (none assigned), else null.
  QLabel* message() const { return message_; }
  // What shows instead of tiles when the assignments or the rooms they name could not be loaded,
  // else null.
  LoadFailurePanel* failure() const { return failure_; }

  // As narrow as the wider of the title and "Raum hinzufügen": in a narrower pane the button goes
  // under the title instead of beside it.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  // Loads again whatever of the assignments, rooms and buildings failed.
  void reloadFailed();
  void addRoom();
  void fitHeader();

  platform::ProviderContainer& providers_;
  int64_t tenantId_;
  int64_t keyId_;
  const AppLocalizations* l10n_ = nullptr;
  QPushButton* add_ = nullptr;
  QWidget* title_ = nullptr;
  QBoxLayout* header_ = nullptr;
  QLabel* addTitle_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QWidget* body_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
