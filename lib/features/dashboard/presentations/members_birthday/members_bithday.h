#pragma once

#include <cstdint>

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;
class QStackedLayout;
class QStandardItemModel;
class QTableView;

namespace velmora {

class LoadFailurePanel;

// The dashboard card of the tenant's next birthdays: name, the age they turn, and the day.
class MembersBithday : public QWidget {
  Q_OBJECT
 public:
  MembersBithday(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent = nullptr);

  QTableView* table() const { return table_; }
  QLabel* messageLabel() const { return message_; }
  // Shown in place of the table while the birthdays could not be loaded.
  LoadFailurePanel* failurePanel() const { return failure_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  int64_t tenantId_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QTableView* table_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
