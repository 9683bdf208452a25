// The dark theme reaches what the application paints itself: the scroll bars and the calendar's
// appointment blocks take the colours of the theme in force, switch with it at once, and stay
// readable (the handle 3:1 against its track, the text 4.5:1 against its block).
#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include "app_road_fixture.h"
#include "core/providers/theme_provider.h"
#include "core/shell/main_shell.h"
#include "modules/events/presentation/calendar/event_calendar_views.h"
#include "modules/events/presentation/calendar/event_calendar_widget.h"
#include "modules/events/state/events_calendar_controller.h"
#include "modules/events/state/events_main_provider.h"
#include "shared/theme/app_theme.h"
#include "support/painted_colours.h"
#include "support/screen_measures.h"

namespace velmora::test {
namespace {

constexpr int64_t kDarkThemeSundayService = 1003;  // Sundays 10:00, without a colour of its own
const QDate kDarkThemeSunday(2026, 1, 18);

// The track and the handle of a painted scroll bar: along its middle line the colour most pixels
// have is the track's, the most frequent other colour that stands out from it is the handle's.
struct PaintedScrollBar {
  QColor track;
  QColor handle;
};

PaintedScrollBar paintedScrollBar(QScrollBar* bar) {
  const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const bool horizontal = bar->orientation() == Qt::Horizontal;
  const int length = horizontal ? image.width() : image.height();
  QHash<QRgb, int> counts;
  for (int i = 0; i < length; ++i)
    ++counts[horizontal ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i)];
  PaintedScrollBar painted;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) {
      most = it.value();
      painted.track = QColor::fromRgb(it.key());
    }
  most = -1;
  painted.handle = painted.track;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const QColor colour = QColor::fromRgb(it.key());
    if (it.value() > most && contrastRatio(colour, painted.track) > 1.5) {
      most = it.value();
      painted.handle = colour;
    }
  }
  return painted;
}

class DarkThemeRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }

  EventCalendarWidget* calendarWidget() const {
    for (auto* widget : root_->findChildren<EventCalendarWidget*>())
      if (widget->isVisible()) return widget;
    return nullptr;
  }
};

TEST_F(DarkThemeRoad, ScrollBarsAndAppointmentBlocksFollowTheTheme) {
  ASSERT_TRUE(openAppOnTab(AppTabId::events));
  const int64_t tenant = *shell()->activeTenantId();
  ASSERT_TRUE(pumpUntil([&] { return calendarWidget() != nullptr; }, 15000));
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto state = container().read(eventsMainProvider(tenant));
        return state.valueOrNull() && !state.valueOrNull()->appointments.empty();
      },
      15000));
  container().read(calendarControllerProvider(tenant))->pickDate(kDarkThemeSunday);
  EventTimeGridView* view = calendarWidget()->timeGridView();
  ASSERT_TRUE(pumpUntil([&] { return !view->tileRect(kDarkThemeSundayService, kDarkThemeSunday).isEmpty(); }));
  // Scrolled, as the user does with the wheel, until the Sunday service's block is in sight.
  for (int turn = 0; turn < 60; ++turn) {
    const QRectF now = view->tileRect(kDarkThemeSundayService, kDarkThemeSunday);
    if (QRectF(view->viewport()->rect()).contains(now)) break;
    const QPointF at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(),
                      QPoint(0, now.center().y() < at.y() ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    QCoreApplication::processEvents();
  }
  const QRect block = view->tileRect(kDarkThemeSundayService, kDarkThemeSunday).toAlignedRect().adjusted(2, 3, -2, -3);
  ASSERT_TRUE(view->viewport()->rect().contains(block));
  QScrollBar* bar = view->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());

  for (const bool dark : {true, false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    container().notifier(themeControllerProvider).setMode(dark ? ThemeMode::dark : ThemeMode::light);
    container().flush();
    QCoreApplication::processEvents();  // one turn: what the user sees next
    ASSERT_EQ(currentTheme().isDark(), dark);

    const PaintedScrollBar painted = paintedScrollBar(bar);
    EXPECT_GE(contrastRatio(painted.handle, painted.track), 3.0)
        << painted.handle.name().toStdString() << " on " << painted.track.name().toStdString();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect area = areaInImage(view->viewport(), view->viewport(), shot.devicePixelRatio(), block);
    const QColor fill = mostCommonColour(shot, area);
    EXPECT_GE(contrastRatio(inkIn(shot, area, fill), fill), 4.5) << fill.name().toStdString();
    if (dark) {
      EXPECT_LT(relativeLuminance(painted.track), 0.1) << painted.track.name().toStdString();
      EXPECT_LT(relativeLuminance(fill), 0.2) << fill.name().toStdString();
    } else {
      EXPECT_GT(relativeLuminance(painted.track), 0.5) << painted.track.name().toStdString();
      EXPECT_EQ(fill, QColor(Qt::white));
    }
  }
}

}  // namespace
}  // namespace velmora::test
