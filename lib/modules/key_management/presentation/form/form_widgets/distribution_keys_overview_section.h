/*
 * Declares the recipient key overview: the constructor builds the fixed parts, setData supplies
 * the recipient and the data and recomputes the matches, and the accessors expose the labels, grid
 * and current rows.
 */
#pragma once

#include <map>
#include <vector>

#include <QWidget>

#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"

class QLabel;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class GridSectionHeader;
class KeyDataGrid;

// The keys held by the form's recipient: found by the distribution's keyId, else by name.
class DistributionKeysOverviewSection : public QWidget {
  Q_OBJECT
 public:
  // l10n is kept as a reference, so it must outlive the widget.
  DistributionKeysOverviewSection(const AppLocalizations& l10n, QWidget* parent = nullptr);

  void setData(QString recipientName, int64_t keyId, SharedList<KeyDistribution> distributions,
               const std::vector<KeyModel>& keys, std::map<int64_t, QString> typeOfUse);

  QLabel* title() const { return title_; }
  QLabel* notice() const { return notice_; }
  QLabel* infoText() const { return infoText_; }
  GridSectionHeader* header() const { return header_; }
  KeyDataGrid* grid() const { return grid_; }
  const QList<KeyDistribution>& rows() const { return rows_; }

 private:
  void refresh();

  const AppLocalizations& l10n_;
  QLabel* title_ = nullptr;  // the section header's title without matches
  // Shown only while nothing matches, together with infoBox_.
  QWidget* plainHeader_ = nullptr;
  QWidget* noticeRow_ = nullptr;
  QLabel* notice_ = nullptr;
  QWidget* infoBox_ = nullptr;
  QLabel* infoIcon_ = nullptr;
  QLabel* infoText_ = nullptr;
  QWidget* gridBox_ = nullptr;
  GridSectionHeader* header_ = nullptr;
  KeyDataGrid* grid_ = nullptr;
  QLabel* noEntries_ = nullptr;

  QString name_;
  // 0 together with a non-empty name shows the notice row.
  int64_t keyId_ = 0;
  SharedList<KeyDistribution> distributions_;
  std::map<int64_t, QString> keyNumbers_;
  std::map<int64_t, QString> typeOfUse_;
  // The recipient's distributions before any filter; set only by setData.
  QList<KeyDistribution> matches_;
  // Survives setData, so filters chosen earlier keep applying to new matches.
  KeyGridFilters filters_;
  // The matches that pass filters_; empty while nothing matches.
  QList<KeyDistribution> rows_;
};

}  // namespace velmora
