// The shared tile painter: a tall tile's body, put together from its remembered corners and straight
// rows, looks like the one rounded, antialiased drawing it stands for; the remembered texts follow
// a change of the application font; the time stays legible or is left out and titles break
// between words in narrow tiles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "core/utils/app_time.h"
#include "events/tile_title_words.h"
#include "modules/events/presentation/calendar/event_appointment_tile.h"
#include "shared/theme/app_icons.h"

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
      {"narrow and tall: long straight rows", {20.0, 20.0, 5.0, 361.0}, "#2196F3"},
      {"narrow, at fractions", {30.4, 10.3, 2.3, 380.7}, "#4CAF50"},
      {"narrow, straight part just tall enough", {60.6, 12.2, 3.1, 22.4}, "#2196F3"},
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

// The remembered pieces of tile bodies are kept for the shapes drawn most recently: a tile drawn
// again after a thousand other shapes (their pieces more than are kept) looks as it did, and
// drawing through the forgetting of old pieces leaves every piece a tile is put together from
// intact.
TEST(EventAppointmentTileTest, ATileLooksTheSameAfterAThousandOtherShapes) {
  AppTime::initialize();
  const AppointmentModel appointment = tileAppointment("#2196F3");
  const QRectF rect(10.3, 20.6, 120.4, 301.3);
  const QImage before = paintedTile(appointment, rect);
  QImage scratch(60, 80, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 1100; ++i) {  // three pieces each
    scratch.fill(kSurface);
    QPainter painter(&scratch);
    // A width of its own (a hundredth of a pixel apart), tall enough to be put together.
    EventAppointmentTile::paint(painter, QRectF(2.5, 3.25, 20 + i * 0.01, 60), appointment,
                                CalendarViewType::week, AppLanguage::de,
                                {.title = appointment.name, .weekLabel = {}});
  }
  EXPECT_TRUE(paintedTile(appointment, rect) == before) << "the tile looks otherwise when drawn again";
}

// Many tiles side by side leave each narrower than its padding: such a tile is painted without its
// texts, which holds only while none of them could be seen in it. Every text of such a tile is
// placed in a box of no width (drawn it is cut away whole), in each view, whatever its title,
// description, times and height.
TEST(EventAppointmentTileTest, ATileNarrowerThanItsPaddingPlacesNoTextToSee) {
  AppTime::initialize();
  AppointmentModel appointment = tileAppointment("#2196F3");
  appointment.name = QStringLiteral("Probe des Kammerchors mit Aufwärmen und Besprechung");
  appointment.description = QStringLiteral("Noten mitbringen, Stimmgabel und Bleistift");
  const std::vector<QString> rules = {QString(), QStringLiteral("FREQ=WEEKLY")};
  for (const CalendarViewType view : {CalendarViewType::day, CalendarViewType::week, CalendarViewType::month}) {
    for (const double width : {0.5, 2.3, 5.0, 7.9, 8.0}) {
      for (const double height : {18.0, 60.0, 350.0}) {
        for (const QString& rule : rules) {
          for (const bool fullDay : {false, true}) {
            SCOPED_TRACE(QStringLiteral("view %1, %2 x %3, rule '%4', all day %5")
                             .arg(static_cast<int>(view))
                             .arg(width)
                             .arg(height)
                             .arg(rule)
                             .arg(fullDay)
                             .toStdString());
            appointment.recurrencePattern = rule.isEmpty() ? std::nullopt : std::optional<QString>(rule);
            appointment.fullDay = fullDay;
            const auto placement =
                EventAppointmentTile::place(QRectF(40.3, 10.6, width, height), appointment, view, AppLanguage::de,
                                            {.title = appointment.name, .weekLabel = {}});
            std::vector<EventAppointmentTile::PlacedText> texts;
            for (const auto* lines : {&placement.time, &placement.title, &placement.description})
              texts.insert(texts.end(), lines->begin(), lines->end());
            if (placement.weekLabel) texts.push_back(*placement.weekLabel);
            for (const EventAppointmentTile::PlacedText& text : texts)
              EXPECT_TRUE(text.text.isEmpty() || text.box.width() <= 0 || text.scale <= 0)
                  << text.text.toStdString() << " at " << text.box.width();
          }
        }
      }
    }
  }
}

// Such a tile places a series' repeat icon beside itself, where it is left out when it could not
// show: painted, the tile is the same to the pixel as the tile without a series with the icon drawn
// into its frame, at every width up to its padding, at fractions of a pixel.
TEST(EventAppointmentTileTest, ARepeatIconIsLeftOutOnlyWhereItCouldNotShow) {
  AppTime::initialize();
  AppointmentModel single = tileAppointment("#2196F3");
  AppointmentModel series = single;
  series.recurrencePattern = QStringLiteral("FREQ=WEEKLY");
  const QColor ink = tileTextColor(appointmentColor(series.colorHex));
  int drawn = 0;
  for (const double width : {0.5, 2.3, 4.0, 5.5, 6.0, 6.7, 7.0, 7.9, 8.0}) {
    for (const double left : {40.0, 40.3, 40.5, 40.8}) {
      for (const double height : {18.0, 60.0}) {
        SCOPED_TRACE(std::to_string(width) + " wide at " + std::to_string(left) + ", " + std::to_string(height));
        const QRectF rect(left, 20.25, width, height);
        const auto placement = EventAppointmentTile::place(rect, series, CalendarViewType::week, AppLanguage::de,
                                                           {.title = series.name, .weekLabel = {}});
        ASSERT_FALSE(placement.repeatIcon.isEmpty());
        const QImage painted = paintedTile(series, rect);
        QImage expected = paintedTile(single, rect);
        {
          QPainter painter(&expected);
          painter.setRenderHint(QPainter::Antialiasing, true);
          painter.setClipRect(placement.frame);
          AppIcons::paint(painter, placement.repeatIcon, 0xe514, ink, 12);
        }
        EXPECT_TRUE(painted == expected);
        if (expected != paintedTile(single, rect)) ++drawn;
      }
    }
  }
  // The widths reach from where the icon is left out to where part of it shows.
  EXPECT_GT(drawn, 0);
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

// The painter remembers its texts per thread: a new thread starts as the application does, with
// nothing remembered and the application font as it was set (never changed since).
TEST(EventAppointmentTileTest, TheFirstTileIsLaidOutInTheTileFontsThoughTheApplicationFontNeverChanged) {
  AppTime::initialize();
  AppointmentModel appointment = tileAppointment("#2196F3");
  appointment.name = QStringLiteral("Chorprobe");
  const QString time = QString::fromUtf8("10:00 – 12:00");
  const QFontMetricsF timeMetrics(EventAppointmentTile::timeFont());
  const QFontMetricsF titleMetrics(EventAppointmentTile::titleFont());
  // The application font itself is drawn larger than the tile's fonts: a tile laid out in it shows.
  ASSERT_GT(QFontMetricsF(QApplication::font()).horizontalAdvance(time), timeMetrics.horizontalAdvance(time) + 4);
  EventAppointmentTile::Placement placement;
  std::thread([&] {
    placement = EventAppointmentTile::place({0, 0, 400, 96}, appointment, CalendarViewType::week, AppLanguage::de,
                                            {.title = appointment.name, .weekLabel = {}});
  }).join();
  ASSERT_EQ(placement.time.size(), 1u);
  ASSERT_EQ(placement.title.size(), 1u);
  // A laid-out line may end a pixel off the metrics' advance.
  EXPECT_NEAR(placement.time.front().box.width(), timeMetrics.horizontalAdvance(time), 1.5);
  EXPECT_LE(placement.time.front().box.height(), timeMetrics.height() + 1);
  EXPECT_NEAR(placement.title.front().box.width(), titleMetrics.horizontalAdvance(appointment.name), 1.5);
  EXPECT_LE(placement.title.front().box.height(), titleMetrics.height() + 1);
}

// Time texts are remembered from tile to tile: each tile still shows its own start and end, in
// winter and summer time alike, across days, for a whole day, and in each language.
TEST(EventAppointmentTileTest, EachTileShowsItsOwnTimesThoughTheTextsAreRemembered) {
  AppTime::initialize();
  struct Case {
    const char* start;
    const char* end;
    bool fullDay;
    AppLanguage language;
  };
  const Case cases[] = {
      {"2027-02-01T10:00", "2027-02-01T12:00", false, AppLanguage::de},
      {"2027-02-01T10:00", "2027-02-01T12:30", false, AppLanguage::de},  // same start, other end
      {"2027-07-05T10:00", "2027-07-05T12:00", false, AppLanguage::de},  // summer time
      {"2027-03-28T01:30", "2027-03-28T03:30", false, AppLanguage::de},  // over the spring change
      {"2027-02-01T23:00", "2027-02-02T01:00", false, AppLanguage::de},  // into the next day
      {"2027-02-01T00:00", "2027-02-02T00:00", true, AppLanguage::de},
      {"2027-02-01T00:00", "2027-02-02T00:00", false, AppLanguage::de},  // timed, the same times
      {"2027-02-01T00:00", "2027-02-02T00:00", true, AppLanguage::fr},
      {"2027-02-08T10:00", "2027-02-08T12:00", false, AppLanguage::en},
  };
  // Twice over: the second round finds every text remembered.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      AppointmentModel appointment = tileAppointment("#2196F3");
      appointment.start = AppTime::parse(QString::fromLatin1(c.start));
      appointment.end = AppTime::parse(QString::fromLatin1(c.end));
      appointment.fullDay = c.fullDay;
      const auto placement =
          EventAppointmentTile::place({0, 0, 400, 24}, appointment, CalendarViewType::month, c.language,
                                      {.title = appointment.name, .weekLabel = {}});
      ASSERT_EQ(placement.time.size(), 1u) << c.start;
      EXPECT_EQ(placement.time.front().text, EventAppointmentTile::timeText(appointment, c.language))
          << c.start << " - " << c.end << (c.fullDay ? " (all day)" : "") << ", round " << round;
    }
  }
}

// The compact line's title is whole where it fits the room left beside the time and elided to that
// room where it does not, at every width and whichever width the same title was laid out at before
// (widening and narrowing the same tile), a title ending in a blank included.
TEST(EventAppointmentTileTest, ACompactTitleIsWholeExactlyWhereItFits) {
  AppTime::initialize();
  const QFontMetricsF metrics(EventAppointmentTile::titleFont());
  for (const char* name : {"Probe des Kirchenchors", "Probe des Kirchenchors "}) {
    AppointmentModel appointment = tileAppointment("#2196F3");
    appointment.name = QString::fromLatin1(name);
    std::vector<int> widths;
    for (int width = 60; width <= 260; ++width) widths.push_back(width);
    for (int width = 260; width >= 60; --width) widths.push_back(width);
    for (const int width : widths) {
      const auto placement =
          EventAppointmentTile::place(QRectF(0, 0, width, 24), appointment, CalendarViewType::month, AppLanguage::de,
                                      {.title = appointment.name, .weekLabel = {}});
      ASSERT_EQ(placement.title.size(), 1u) << width;
      const EventAppointmentTile::PlacedText& title = placement.title.front();
      // The line's room: from where the title begins to the padding on the right.
      const double room = placement.frame.right() - 4 - title.box.left();
      const bool fits = metrics.horizontalAdvance(appointment.name) <= room;
      EXPECT_EQ(title.text, fits ? appointment.name : metrics.elidedText(appointment.name, Qt::ElideRight, room))
          << "\"" << name << "\" at " << width << " px (room " << room << ")";
    }
  }
}

// A line of tile text the user can read: drawn whole (no "…"), inside the tile's body, clear of
// the other lines.
void expectApart(const EventAppointmentTile::Placement& placement, const char* what) {
  std::vector<EventAppointmentTile::PlacedText> texts = placement.time;
  for (const auto& line : placement.title) texts.push_back(line);
  for (const auto& line : placement.description) texts.push_back(line);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(placement.frame.adjusted(-0.01, -0.01, 0.01, 0.01).contains(texts[i].box))
        << what << ": \"" << texts[i].text.toStdString() << "\" leaves the tile";
    for (size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_FALSE(texts[i].box.adjusted(0.01, 0.01, -0.01, -0.01).intersects(texts[j].box))
          << what << ": \"" << texts[i].text.toStdString() << "\" and \"" << texts[j].text.toStdString()
          << "\" overlap";
    if (!placement.repeatIcon.isEmpty()) {
      EXPECT_FALSE(texts[i].box.intersects(placement.repeatIcon)) << what << ": " << texts[i].text.toStdString();
    }
  }
}

TEST(EventAppointmentTileTest, TheTimeStaysLegibleOrGoesAndTitlesBreakBetweenWords) {
  AppTime::initialize();
  AppointmentModel appointment = tileAppointment("#2196F3");
  appointment.name = QStringLiteral("Chorprobe Kirchenchor");
  appointment.start = AppTime::parse(QStringLiteral("2027-02-01T19:00"));
  appointment.end = AppTime::parse(QStringLiteral("2027-02-01T21:00"));
  appointment.description = QStringLiteral("Bitte Noten mitbringen");
  AppointmentModel series = appointment;
  series.recurrencePattern = QStringLiteral("FREQ=WEEKLY;BYDAY=MO");
  AppointmentModel rehearsal = appointment;
  rehearsal.name = QStringLiteral("Chorprobe");
  const QString time = QString::fromUtf8("19:00 – 21:00");
  const QString start = QStringLiteral("19:00");
  const QFontMetricsF timeMetrics(EventAppointmentTile::timeFont());
  enum class Time { whole, start, apart, none };
  struct Case {
    const char* what;
    const AppointmentModel* appointment;
    CalendarViewType view;
    QRectF rect;
    bool titleOnOwnLines;  // below the time
    Time shown;
    bool titleWhole;
  };
  const std::vector<Case> cases = {
      {"wide week tile: one line as it is",
       &appointment,
       CalendarViewType::week,
       {0, 0, 400, 96},
       false,
       Time::whole,
       true},
      {"a month cell at the usual size: the start leaves the title whole",
       &rehearsal,
       CalendarViewType::month,
       {0, 0, 124, 22},
       false,
       Time::start,
       true},
      {"a month cell's tile, a long title: the start leaves it the most room",
       &appointment,
       CalendarViewType::month,
       {0, 0, 120, 22},
       false,
       Time::start,
       false},
      {"a narrow month cell",
       &appointment,
       CalendarViewType::month,
       {0, 0, 70, 22},
       false,
       Time::start,
       false},
      {"the narrowest month cell: no time below 9 px",
       &appointment,
       CalendarViewType::month,
       {0, 0, 44, 22},
       false,
       Time::none,
       false},
      {"two side by side in a week's day: a word longer than the line is cut, not split",
       &appointment,
       CalendarViewType::week,
       {0, 0, 55, 192},
       true,
       Time::apart,
       false},
      {"a series, side by side",
       &series,
       CalendarViewType::workWeek,
       {0, 0, 60, 192},
       true,
       Time::apart,
       false},
      {"a narrow day tile, three quarters of an hour",
       &appointment,
       CalendarViewType::day,
       {0, 0, 90, 64},
       true,
       Time::whole,
       true},
      {"three side by side at the smallest window",
       &rehearsal,
       CalendarViewType::week,
       {0, 0, 26, 192},
       true,
       Time::none,
       false},
      {"too low for a second line and too narrow for a legible start: no time",
       &appointment,
       CalendarViewType::week,
       {0, 0, 40, 30},
       false,
       Time::none,
       false},
  };
  for (const Case& c : cases) {
    const auto placement = EventAppointmentTile::place(c.rect, *c.appointment, c.view, AppLanguage::de,
                                                       {.title = c.appointment->name, .weekLabel = {}});
    expectApart(placement, c.what);
    QStringList timeLines;
    for (const auto& line : placement.time) {
      timeLines << line.text;
      EXPECT_GE(line.scale * 11, 9 - 1e-6) << c.what << ": " << line.text.toStdString();
      EXPECT_LE(line.box.width(), timeMetrics.horizontalAdvance(line.text) + 0.5) << c.what;
    }
    switch (c.shown) {
      case Time::whole:
        ASSERT_EQ(placement.time.size(), 1u) << c.what;
        EXPECT_EQ(placement.time.front().text, time) << c.what;
        EXPECT_EQ(placement.time.front().scale, 1) << c.what;
        break;
      case Time::start:
        EXPECT_EQ(timeLines, QStringList{start}) << c.what;
        break;
      case Time::apart:
        EXPECT_EQ(timeLines.size(), 2) << c.what;
        EXPECT_EQ(timeLines.join(QLatin1Char(' ')), time) << c.what;
        break;
      case Time::none:
        EXPECT_TRUE(placement.time.empty())
            << c.what << ": " << timeLines.join(QLatin1Char('|')).toStdString();
        break;
    }
    ASSERT_FALSE(placement.title.empty()) << c.what;
    const bool ownLines = placement.time.empty()
                              ? placement.title.size() > 1 || c.titleOnOwnLines
                              : placement.title.front().box.top() >= placement.time.back().box.bottom();
    EXPECT_EQ(ownLines, c.titleOnOwnLines) << c.what;
    QStringList read;
    for (const auto& line : placement.title) read << line.text;
    EXPECT_EQ(read.join(QLatin1Char(' ')) == c.appointment->name, c.titleWhole)
        << c.what << ": " << read.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titleBrokenBetweenWords(placement.title, c.appointment->name))
        << c.what << ": " << read.join(QLatin1Char('|')).toStdString();
    if (!c.titleOnOwnLines) {
      EXPECT_EQ(placement.title.size(), 1u) << c.what;
    }
  }
}

// The bound the hour height skips appointments by never falls below the height a tile needs, at
// any width: long words that run over, hyphens, line breaks, tabs, scripts without spaces.
TEST(EventAppointmentTileTest, TheNeededHeightNeverExceedsItsBound) {
  AppTime::initialize();
  AppointmentModel appointment = tileAppointment("#2196F3");
  const std::vector<QString> titles = {
      QString(),
      QStringLiteral("   "),
      QStringLiteral("Chorprobe"),
      QStringLiteral("Termin 12345 im Saal (7)"),
      QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitänsversammlung"),
      QStringLiteral("Vor-bereitung/Auf-räumen, Kirchen-chor; Jugend-gruppe"),
      QStringLiteral("Zeile eins\nZeile zwei\n\nZeile vier"),
      QStringLiteral("Tab\tgetrennt\tund\u2028Zeilentrenner"),
      QString::fromUtf8("聖歌隊の練習と準備の会議"),
      QString::fromUtf8("ﺟﻮﻗﺔ ﺍﻟﻜﻨﻴﺴﺔ تمرين"),
      QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z"),
      QStringLiteral("x").repeated(400),
  };
  for (const QString& title : titles) {
    appointment.name = title;
    for (const double width : {1.0, 6.5, 14.0, 23.7, 40.0, 88.0, 160.0, 400.0}) {
      EXPECT_LE(EventAppointmentTile::neededHeight(appointment, width),
                EventAppointmentTile::neededHeightAtMost(appointment, width))
          << title.toStdString() << " at " << width;
    }
  }
}

// A title of letters, digits, blanks and the marks ( ) . , : has the places where it may break
// counted without the text's break analysis: every such title of up to five characters gets at
// least the bound the analysis gives (a line more for each place it may break), and titles as
// people write them get exactly that bound.
TEST(EventAppointmentTileTest, APlainTitleIsBoundedByTheBreaksTheTextAnalysisFinds) {
  AppTime::initialize();
  AppointmentModel appointment = tileAppointment("#2196F3");
  appointment.name.clear();
  const double untitled = EventAppointmentTile::neededHeightAtMost(appointment, 40);
  const double line = EventAppointmentTile::titleFont().pixelSize() * 1.2;
  const auto analysed = [&](const QString& title) {
    int breaks = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, title);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < title.size(); at = finder.toNextBoundary()) ++breaks;
    return (breaks + 2) * line;
  };
  const auto bound = [&](const QString& title) {
    appointment.name = title;
    return EventAppointmentTile::neededHeightAtMost(appointment, 40) - untitled;
  };
  const QString symbols = QStringLiteral("aZ7 (),.:");
  std::vector<QString> titles = {QString()};
  for (int length = 1; length <= 5; ++length) {
    const size_t shorter = titles.size();
    for (size_t i = 0; i < shorter; ++i)
      if (titles[i].size() == length - 1)
        for (const QChar c : symbols) titles.push_back(titles[i] + c);
  }
  int checked = 0;
  for (const QString& title : titles) {
    // The bound reads the title as shown, its blanks at either end dropped.
    if (title.isEmpty() || title.trimmed() != title) continue;
    EXPECT_GE(bound(title) + 1e-9, analysed(title)) << "\"" << title.toStdString() << "\"";
    ++checked;
  }
  EXPECT_GT(checked, 40000);
  for (const QString& title : {QStringLiteral("Termin 12345 im Saal (7)"), QStringLiteral("Chorprobe und Aufräumen"),
                               QStringLiteral("Probe: Chor, Orgel.  Sitzung  (2. Teil)"),
                               QStringLiteral("Sitzung der Kirchenpflege (Budget 2027)")}) {
    EXPECT_DOUBLE_EQ(bound(title), analysed(title)) << title.toStdString();
  }
}

}  // namespace
}  // namespace velmora::test
