// The shared tile painter: a tall tile's body, put together from its remembered corners and straight
// rows, looks like the one rounded, antialiased drawing it stands for; the remembered texts follow
// a change of the application font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/utils/app_time.h"
#include "modules/events/presentation/calendar/event_appointment_tile.h"

namespace velmora::test {
namespace {

const QColor kSurface(236, 239, 241);

AppointmentModel tileAppointment(const char* color) {
  AppointmentModel a;
  a.id = 7;
  a.name = QStringLiteral("Chorprobe");
  a.start = AppTime::parse(QStringLiteral("2027-02-01T10:00"));
  a.end = AppTime::parse(QStringLiteral("2027-02-01T12:00"));
  a.colorHex = QString::fromLatin1(color);
  return a;
}

QImage paintedTile(const AppointmentModel& appointment, const QRectF& rect) {
  QImage image(240, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(kSurface);
  QPainter painter(&image);
  EventAppointmentTile::paint(painter, rect, appointment, CalendarViewType::week, AppLanguage::de,
                              {.title = appointment.name, .weekLabel = {}});
  return image;
}

// The largest difference of a colour channel between the two images over the pixels `within`
// picks, and where it is.
std::pair<int, QPoint> largestDifference(const QImage& a, const QImage& b,
                                         const std::function<bool(int, int)>& within) {
  std::pair<int, QPoint> worst{0, {}};
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!within(x, y)) continue;
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      if (d > worst.first) worst = {d, QPoint(x, y)};
    }
  }
  return worst;
}

TEST(EventAppointmentTileTest, ATileBodyLooksLikeOneRoundedAntialiasedDrawing) {
  AppTime::initialize();
  struct Case {
    const char* what;
    QRectF rect;  // the tile's rectangle (its body keeps a pixel off at the top and bottom)
    const char* color;
  };
  // Tiles sharing a width at other fractions of a pixel, and tall tiles whose straight part is no
  // multiple of the rows drawn at once, one after the other as the views paint them.
  const std::vector<Case> cases = {
      {"short: drawn in one go", {10.3, 20.6, 120.4, 18.0}, "#2196F3"},
      {"just tall enough to be put together", {10.3, 20.6, 120.4, 22.4}, "#2196F3"},
      {"tall, at other fractions", {10.7, 20.1, 120.4, 301.3}, "#2196F3"},
      {"same width, another left fraction", {11.2, 20.1, 120.4, 301.3}, "#2196F3"},
      {"same left, another top and height", {10.7, 33.85, 120.4, 97.5}, "#2196F3"},
      {"whole pixels", {12.0, 40.0, 80.0, 200.0}, "#4CAF50"},
      {"white tile: only its edge shows", {50.25, 10.75, 61.5, 250.125}, "#FFFFFF"},
      {"no colour", {50.25, 10.75, 61.5, 150.0}, ""},
  };
  for (const Case& c : cases) {
    const AppointmentModel appointment = tileAppointment(c.color);
    const QImage tile = paintedTile(appointment, c.rect);
    QImage expected(tile.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(kSurface);
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
      painter.setBrush(appointmentColor(appointment.colorHex));
      painter.drawRoundedRect(c.rect.adjusted(0, 1, 0, -1), 2, 2);
    }
    // The body's rim, where no text reaches: the side columns and the bottom rows, each with a
    // pixel of the surface around it; the time line keeps clear of the top two rows.
    const QRectF frame = c.rect.adjusted(0, 1, 0, -1);
    const auto rim = [&frame](int x, int y) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      if (px < frame.left() - 1.5 || px > frame.right() + 1.5 || py < frame.top() - 1.5 ||
          py > frame.bottom() + 1.5)
        return false;
      return px < frame.left() + 3 || px > frame.right() - 3 || py < frame.top() + 2 ||
             py > frame.bottom() - 1.5;
    };
    const auto [difference, at] = largestDifference(tile, expected, rim);
    // Drawn into an image first and then onto the surface, an edge pixel may round differently.
    EXPECT_LE(difference, 4) << c.what << " at " << at.x() << "," << at.y();
  }
}

TEST(EventAppointmentTileTest, TheTextsFollowTheApplicationFont) {
  AppTime::initialize();
  const AppointmentModel appointment = tileAppointment("#FFFFFF");
  const QRectF rect(10.5, 10.25, 220, 60);
  const QFont original = QApplication::font();
  const QImage before = paintedTile(appointment, rect);
  QFont wide = original;
  wide.setLetterSpacing(QFont::PercentageSpacing, 160);
  QApplication::setFont(wide);
  const QImage widened = paintedTile(appointment, rect);
  QApplication::setFont(original);
  const QImage after = paintedTile(appointment, rect);
  EXPECT_TRUE(widened != before) << "the texts were drawn as laid out for the old font";
  EXPECT_TRUE(after == before);
}

}  // namespace
}  // namespace velmora::test
