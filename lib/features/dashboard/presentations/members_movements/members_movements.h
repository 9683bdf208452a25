#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

#include "features/dashboard/presentations/members_movements/members_movements_state.h"
#include "platform/state/consumer_binding.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPieSeries;
class QStackedLayout;
class QStandardItemModel;
class QTableView;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

namespace MembersMovementsTexts {
// The label of a movement type in the table's language; "-" for any other type.
QString labelForType(const AppLocalizations& l10n, member::ProtoMemberMovementType type);
// The share of a count in the total as a whole percent; 0 when the total is 0.
int sharePercent(int count, int total);
}  // namespace MembersMovementsTexts

// The dashboard card of the member movements in a chosen period: the period and its range, the
// total, a doughnut of the types with their counts and shares, and the list of all movements.
class MembersMovements : public QWidget {
  Q_OBJECT
 public:
  MembersMovements(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent = nullptr);

  QComboBox* rangeBox() const { return range_; }
  QLabel* periodLabel() const { return period_; }
  QLabel* totalLabel() const { return total_; }
  // The doughnut's series; null when the charts could not be loaded.
  QPieSeries* series() const { return series_; }
  QTableView* table() const { return table_; }
  QLabel* messageLabel() const { return message_; }
  // Shown in place of the content while the movements could not be loaded.
  LoadFailurePanel* failurePanel() const { return failure_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void showState(const AppLocalizations& l10n, const MembersMovementsState& state);

  int64_t tenantId_;
  platform::ProviderContainer* container_;
  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* period_ = nullptr;
  QComboBox* range_ = nullptr;
  QLabel* total_ = nullptr;
  QWidget* chart_ = nullptr;
  QPieSeries* series_ = nullptr;
  QLabel* centre_ = nullptr;
  QGridLayout* summary_ = nullptr;
  QLabel* noItems_ = nullptr;
  QTableView* table_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  bool filling_ = false;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
