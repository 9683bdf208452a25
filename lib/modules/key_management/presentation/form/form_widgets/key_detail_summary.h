#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "modules/key_management/presentation/form/form_widgets/key_grid_rows.h"
#include "platform/state/provider_container.h"

class QLabel;

class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class GridSectionHeader;
class KeyDataGrid;
class RoomAssignmentSection;

// The history of one key set's distributions with search, status, person and date filters. A tap
// (or Enter) on a row chooses its distribution. The grid is at most as high as the page's visible
// area (a history may hold thousands of rows): it scrolls its rows itself, and the page scrolls on
// when the grid is at its first or last row.
class KeyHistoryGrid : public QWidget {
  Q_OBJECT
 public:
  KeyHistoryGrid(const AppLocalizations& l10n, QWidget* parent = nullptr);

  void setData(QList<KeyDistribution> distributions, ActiveDataViewMode mode, QString keyNumber,
               QString keyDescription, std::map<int64_t, QString> typeOfUse);
  // The history of the key set among all distributions, read where they are.
  void setData(const KeyModel& key, const SharedList<KeyDistribution>& distributions, ActiveDataViewMode mode,
               std::map<int64_t, QString> typeOfUse);
  // The distributions of the history before filtering, and how many of them are open.
  int historyRows() const { return static_cast<int>(index_->distributions.size()); }
  int openRows() const { return openRows_; }

  GridSectionHeader* header() const { return header_; }
  KeyDataGrid* grid() const { return grid_; }
  QLabel* noEntries() const { return noEntries_; }
  // The distributions shown, in order.
  QList<KeyDistribution> rows() const;
  int shownRows() const { return static_cast<int>(positions_.size()); }
  // The search as typed (lower case, trimmed) and filtered again.
  void setSearch(const QString& text);

 signals:
  void distributionChosen(const KeyDistribution& distribution);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setIndex(KeyHistoryIndex index, ActiveDataViewMode mode, QString keyNumber, QString keyDescription,
                std::map<int64_t, QString> typeOfUse);
  void refresh();
  void updateHeader();
  void followPage();
  void fitToPage();

  const AppLocalizations& l10n_;
  GridSectionHeader* header_ = nullptr;
  KeyDataGrid* grid_ = nullptr;
  QLabel* noEntries_ = nullptr;
  std::shared_ptr<const KeyHistoryIndex> index_ = std::make_shared<const KeyHistoryIndex>();
  int openRows_ = 0;
  ActiveDataViewMode mode_ = ActiveDataViewMode::activeOnly;
  bool columnsSet_ = false;
  QString keyNumber_;
  QString keyDescription_;
  std::map<int64_t, QString> typeOfUse_;
  KeyGridFilters filters_;
  QList<int> positions_;
  QPointer<QWidget> pageViewport_;  // the visible area of the scrolling page the grid is on
};

// The summary of one key set: its figures, its rooms and the history of its distributions.
class KeyDetailSummary : public QWidget {
  Q_OBJECT
 public:
  KeyDetailSummary(platform::ProviderContainer& providers, int64_t tenantId, const KeyModel& key,
                   QWidget* parent = nullptr);

  void setData(const KeyModel& key, const SharedList<KeyDistribution>& distributions,
               ActiveDataViewMode mode, std::map<int64_t, QString> typeOfUse);

  int64_t keyId() const { return keyId_; }
  KeyHistoryGrid* history() const { return history_; }
  RoomAssignmentSection* rooms() const { return rooms_; }
  // The figure boxes shown: value texts by label.
  QList<QPair<QString, QString>> figures() const;
  QLabel* emptyText() const { return emptyText_; }

  // With its side padding narrowed in a narrow pane (NarrowingSidePadding).
  QSize minimumSizeHint() const override;

 signals:
  void distributionChosen(const KeyDistribution& distribution);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const AppLocalizations& l10n_;
  QVBoxLayout* column_ = nullptr;
  int64_t keyId_;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
  QWidget* figures_ = nullptr;
  RoomAssignmentSection* rooms_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyText_ = nullptr;
  KeyHistoryGrid* history_ = nullptr;
};

}  // namespace velmora
