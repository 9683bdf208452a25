#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/state/consumer_binding.h"
#include "qcoro/qcorotask.h"
#include "shared/controls/super_dashboard/models/super_dashboard_model.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace velmora {

class SuperDashboard;
class SuperDashboardController;

// The page of "/dashboard": the cards the user's modules allow, in the layout saved for the active
// tenant. On the desktop "Dashboard bearbeiten" switches to edit mode, where cards move and are
// switched on and off; "Fertig" saves the layout and leaves edit mode.
class DashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardPage(platform::ProviderContainer* container, QWidget* parent = nullptr);
  ~DashboardPage() override;

  SuperDashboard* dashboard() const { return dashboard_; }
  QPushButton* editButton() const { return edit_; }
  QLabel* emptyLabel() const { return emptyText_; }
  bool isEditing() const { return editing_; }
  // Whether the page shows its progress indicator.
  bool isBusy() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void bindController(int64_t tenantId);
  void showControllerCards();
  QCoro::Task<void> toggleEditing();

  platform::ProviderContainer* container_;
  std::optional<int64_t> tenant_;
  bool editing_ = false;
  bool finishing_ = false;
  std::shared_ptr<SuperDashboardController> controller_;
  QMetaObject::Connection controllerConnection_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyTitle_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* title_ = nullptr;
  QPushButton* edit_ = nullptr;
  SuperDashboard* dashboard_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
