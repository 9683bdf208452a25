#pragma once

#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>

class QBarSet;
class QGraphicsView;
class QPieSeries;
class QValueAxis;
class QWidget;

namespace velmora {

// The charts of the dashboard and the work-time tabs, drawn by a library of their own that is
// loaded the first time a chart is built (chartPiece() in shared/pieces/piece_library.h): the
// login page and every screen without a chart start without the charting libraries.
//
// The application library reaches the charts through this interface only. The chart objects it
// gets back (series, bar set, axis) are handles it keeps and hands back here, or shows to
// tests; it calls no function of the charting library itself.

// One slice of a doughnut. An invalid colour or a negative border width keeps the chart's own.
struct ChartSlice {
  QString label{};
  double value = 0.0;
  QColor color{};
  QColor borderColor{};
  int borderWidth = -1;
};

// A doughnut: its hole and its size as parts of the view, and whether the chart's own layout
// keeps its margins around the plot.
struct DoughnutLook {
  double holeSize = 0.5;
  double pieSize = 0.7;
  bool layoutMargins = true;
};

// A doughnut chart without legend, background, margins or animation, drawn antialiased.
struct DoughnutChart {
  QGraphicsView* view = nullptr;
  QPieSeries* series = nullptr;
};

// Columns of one set of values over categories, with a value axis from 0 to `maximum`.
struct BarChartLook {
  QString setName{};
  QStringList categories{};
  std::vector<double> values{};
  QColor barColor{};
  double barWidth = 0.5;
  QColor labelsColor{};
  QColor gridColor{};
  double maximum = 1.0;
  double tickInterval = 1.0;
  QString labelFormat{};
};

// A column chart without legend, background, margins or animation, drawn antialiased.
struct BarChart {
  QGraphicsView* view = nullptr;
  QBarSet* bars = nullptr;
  QValueAxis* axis = nullptr;
};

class ChartPiece {
 public:
  virtual ~ChartPiece() = default;
  // A new doughnut in a view that is a child of `parent`, without slices.
  virtual DoughnutChart doughnut(const DoughnutLook& look, QWidget* parent) = 0;
  // Replaces the slices of a doughnut's series.
  virtual void setSlices(QPieSeries* series, const std::vector<ChartSlice>& slices) = 0;
  // The slices as shown, in order.
  virtual std::vector<ChartSlice> slices(QPieSeries* series) = 0;
  // A new column chart in a view that is a child of `parent`.
  virtual BarChart bars(const BarChartLook& look, QWidget* parent) = 0;
};

}  // namespace velmora
