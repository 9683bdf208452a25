#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>

#include "core/utils/localized_text.h"

#include "modules/worktime/domain/worktime_tab_figures.h"
#include "shared/theme/app_icons.h"

class QGraphicsView;
class QLabel;
class QPieSeries;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace velmora {

class AppLocalizations;
class LoadFailurePanel;

// The frame of the work, holiday and absence tabs: a centred progress indicator while a value
// loads, the error text and a button to load again when it failed, else the tab's content in a
// vertical scroll area.
class WorktimeTabFrame : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeTabFrame(QWidget* parent = nullptr);
  // A frame filling the tab, its content column ending in a stretch.
  static WorktimeTabFrame* fill(QWidget* tab);
  // Lets go of the previous content and makes `built` a new, empty one named `objectName` with a
  // column of these margins; `showBuilt` then puts it in place.
  QVBoxLayout* startContent(QWidget*& built, const QString& objectName, const QMargins& margins);
  void showBuilt(QWidget* built);
  void showLoading();
  void showError(const AppLocalizations& l10n, const QString& error);
  void showContent();
  // The column the tab fills (32 free at its bottom).
  QVBoxLayout* content() const { return column_; }
  QWidget* contentWidget() const { return contentWidget_; }
  LoadFailurePanel* failure() const { return error_; }
  QWidget* progress() const { return progress_; }
  bool isLoadingShown() const;

 signals:
  // The failure's button was pressed, or the tab shows again after a failure: the tab loads what
  // failed again.
  void retryRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QStackedLayout* stack_ = nullptr;
  QWidget* progress_ = nullptr;
  LoadFailurePanel* error_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* contentWidget_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

// A rounded card with the given padding; its layout is `column()`.
class WorktimeCard : public QFrame {
  Q_OBJECT
 public:
  explicit WorktimeCard(int padding = 16, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }

 private:
  QVBoxLayout* column_ = nullptr;
};

// A doughnut (the chart piece's) with texts in its centre. Each segment is a slice of the one pie series.
class WorktimeDoughnut : public QWidget {
  Q_OBJECT
 public:
  struct Segment {
    QString label;
    double value = 0.0;
    QColor color;
  };
  WorktimeDoughnut(double holeSize, int height, QWidget* parent = nullptr);
  void setSegments(const std::vector<Segment>& segments);
  // The slices as shown: label and value, in order.
  std::vector<Segment> segments() const;
  // The chart's series and view; null when the charts could not be loaded.
  QPieSeries* series() const { return series_; }
  QGraphicsView* chartView() const { return view_; }
  // The texts in the centre, top to bottom.
  QVBoxLayout* centre() const { return centre_; }

 private:
  QGraphicsView* view_ = nullptr;
  QPieSeries* series_ = nullptr;
  QVBoxLayout* centre_ = nullptr;
};

// A plain-text label of the given point size and weight.
QLabel* worktimeLabel(const QString& text, double pointSize, QFont::Weight weight, QWidget* parent,
                      const QString& objectName = {});
// The colour of a signed figure: tertiary from 0 up, error below.
QColor worktimeSignColor(double value);
void setLabelColor(QLabel* label, const QColor& color);
// A legend item: a 12-point dot in the colour, the label and the value (semi-bold).
QWidget* worktimeLegendItem(const QColor& color, const QString& label, const QString& value, QWidget* parent);
// A row of items that wraps onto further rows when it is narrow (spacing 16, runs 8 apart), centred.
class WorktimeWrapRow : public QWidget {
  Q_OBJECT
 public:
  explicit WorktimeWrapRow(QWidget* parent = nullptr);
  void addItem(QWidget* item);
  QList<QWidget*> items() const { return items_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int place(int width, bool apply) const;
  QList<QWidget*> items_;
};

// One holiday or absence period: the icon, the period and the article of its first entry, and the
// value at the right. It takes the focus (Tab) and shows it; it does nothing when pressed.
QFrame* worktimeRangeTile(const IconGlyph& icon, const TimeOffRange& range, const QString& value,
                          QWidget* parent);
// The list of periods below a summary card: the tiles 8 apart, or the empty text centred.
QWidget* worktimeRangeList(const std::vector<QFrame*>& tiles, const QString& emptyText, QWidget* parent);

}  // namespace velmora
