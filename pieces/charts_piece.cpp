// The charts of the program (see lib/shared/pieces/chart_piece.h), loaded on first use.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

#include "shared/pieces/chart_piece.h"

namespace velmora {
namespace {

// Every chart starts from this base: no legend, a transparent background, no margins and no
// animation, so the series fills the whole view.
QChart* plainChart() {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(0, 0, 0, 0));
  chart->setAnimationOptions(QChart::NoAnimation);
  return chart;
}

QChartView* chartView(QChart* chart, QWidget* parent) {
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

class Charts final : public ChartPiece {
 public:
  // The series comes back with the view so callers can fill it later through setSlices; the chart
  // takes the series and the view takes the chart.
  DoughnutChart doughnut(const DoughnutLook& look, QWidget* parent) override {
    QChart* chart = plainChart();
    // Without layoutMargins the layout margins go too, on top of the zero chart margins from
    // plainChart.
    if (!look.layoutMargins) chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto* series = new QPieSeries;
    series->setHoleSize(look.holeSize);
    series->setPieSize(look.pieSize);
    chart->addSeries(series);
    return {chartView(chart, parent), series};
  }

  void setSlices(QPieSeries* series, const std::vector<ChartSlice>& slices) override {
    // Clearing first makes each call replace the slices rather than add to them.
    series->clear();
    for (const ChartSlice& shown : slices) {
      QPieSlice* slice = series->append(shown.label, shown.value);
      // An invalid color or a negative border width keeps the series default for that slice;
      // labels are hidden on every slice.
      if (shown.color.isValid()) slice->setColor(shown.color);
      if (shown.borderColor.isValid()) slice->setBorderColor(shown.borderColor);
      if (shown.borderWidth >= 0) slice->setBorderWidth(shown.borderWidth);
      slice->setLabelVisible(false);
    }
  }

  // Reads the slices back in series order with the colors and border width they have now, defaults
  // included.
  std::vector<ChartSlice> slices(QPieSeries* series) override {
    std::vector<ChartSlice> shown;
    for (QPieSlice* slice : series->slices())
      shown.push_back({slice->label(), slice->value(), slice->color(), slice->borderColor(), slice->borderWidth()});
    return shown;
  }

  // One bar set in one series, returned with its value axis so callers can change values and range
  // later.
  BarChart bars(const BarChartLook& look, QWidget* parent) override {
    QChart* chart = plainChart();
    auto* series = new QBarSeries;
    auto* bars = new QBarSet(look.setName);
    bars->setColor(look.barColor);
    bars->setBorderColor(look.barColor);
    for (double value : look.values) *bars << value;
    series->append(bars);
    series->setBarWidth(look.barWidth);
    chart->addSeries(series);
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(look.categories);
    categoryAxis->setLabelsColor(look.labelsColor);
    categoryAxis->setGridLineVisible(false);
    chart->addAxis(categoryAxis, Qt::AlignBottom);
    series->attachAxis(categoryAxis);
    auto* axis = new QValueAxis;
    // The value axis starts at 0 and puts a tick every tickInterval from there: a maximum of 100
    // with an interval of 25 gives ticks at 0, 25, 50, 75 and 100.
    axis->setRange(0, look.maximum);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(look.tickInterval);
    axis->setLabelFormat(look.labelFormat);
    axis->setLabelsColor(look.labelsColor);
    axis->setGridLineColor(look.gridColor);
    chart->addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
    return {chartView(chart, parent), bars, axis};
  }
};

}  // namespace
}  // namespace velmora

// The loader finds this function by name. It returns one static instance, cast to the ChartPiece
// base before it goes through void*, so the caller can cast it back to that interface.
extern "C" Q_DECL_EXPORT void* velmora_chart_piece_v1() {
  static velmora::Charts charts;
  return static_cast<velmora::ChartPiece*>(&charts);
}
