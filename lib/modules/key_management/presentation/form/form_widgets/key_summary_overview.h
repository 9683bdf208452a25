#pragma once

#include <vector>

#include <QWidget>

#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"

class QLabel;

namespace velmora {

class AppLocalizations;
class GridSectionHeader;
class KeyDataGrid;

// The overview of all key sets of the tenant: per key set how many distributions there are and
// how many of them are lent out, with a search and a status filter. Read-only.
class KeySummaryOverview : public QWidget {
  Q_OBJECT
 public:
  KeySummaryOverview(const AppLocalizations& l10n, QWidget* parent = nullptr);

  void setData(SharedList<KeyModel> keys, SharedList<KeyDistribution> distributions,
               ActiveDataViewMode mode);

  GridSectionHeader* header() const { return header_; }
  KeyDataGrid* grid() const { return grid_; }
  QLabel* summaryLine() const { return summary_; }
  // "Noch keine Schlüsselsätze vorhanden." or "Keine Einträge gefunden." when shown, else null.
  QLabel* emptyText() const;
  const KeyOverviewData& shown() const { return data_; }

 private:
  void refresh();

  const AppLocalizations& l10n_;
  GridSectionHeader* header_ = nullptr;
  QLabel* summary_ = nullptr;
  KeyDataGrid* grid_ = nullptr;
  QWidget* noKeySets_ = nullptr;
  QLabel* noKeySetsText_ = nullptr;
  QLabel* noEntries_ = nullptr;
  SharedList<KeyModel> keys_;
  SharedList<KeyDistribution> distributions_;
  ActiveDataViewMode mode_ = ActiveDataViewMode::activeOnly;
  KeyGridFilters filters_;
  KeyOverviewData data_;
};

// A centred icon above a centred text, both faded (empty lists).
QWidget* keyEmptyNotice(QWidget* parent, std::uint32_t icon, const QString& text,
                        QLabel** textLabel = nullptr);
// A label in the on-surface colour at `opacity`.
QLabel* keyFadedLabel(QWidget* parent, const QString& text, double opacity);

}  // namespace velmora
