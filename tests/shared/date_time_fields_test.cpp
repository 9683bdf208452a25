// What the typed date and time fields read from a typed text: while the user is still typing only
// a text the next key cannot change counts; once the field is left, the short forms count too.
#include <gtest/gtest.h>

#include <QTest>

#include "shared/components/date_time_fields.h"

namespace velmora {
namespace {

std::string shown(const std::optional<QTime>& time) {
  return time ? time->toString(QStringLiteral("HH:mm")).toStdString() : std::string("none");
}

std::string shown(const std::optional<QDate>& date) {
  return date ? date->toString(Qt::ISODate).toStdString() : std::string("none");
}

TEST(TypedDateTimeFields, TimesTypedWithAndWithoutSeparators) {
  struct Case {
    const char* typed;
    const char* whileTyping;
    const char* finished;
  };
  const std::vector<Case> cases = {
      {"09:30", "09:30", "09:30"}, {"9:30", "09:30", "09:30"}, {"9.30", "09:30", "09:30"},
      {"0930", "09:30", "09:30"},  {"930", "none", "09:30"},   {"9", "none", "09:00"},
      {"17", "none", "17:00"},     {"9:5", "none", "09:05"},   {"9:", "none", "09:00"},
      {"0000", "00:00", "00:00"},  {"2359", "23:59", "23:59"}, {"24:00", "none", "none"},
      {"0960", "none", "none"},    {"12345", "none", "none"},  {":30", "none", "none"},
      {"", "none", "none"},        {"9:30:00", "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(shown(TimeField::parseTime(QString::fromLatin1(c.typed), false)), c.whileTyping);
    EXPECT_EQ(shown(TimeField::parseTime(QString::fromLatin1(c.typed), true)), c.finished);
  }
}

// Typed as on a keyboard where ":" needs Shift: the Shift press on its own does not end the typing.
TEST(TypedDateTimeFields, ATimeTypedWithShiftForItsColonIsTaken) {
  TimeField field;
  field.setTime(QTime(8, 0));
  field.show();
  field.setFocus();
  QTest::keyClick(&field, Qt::Key_0);
  QTest::keyClick(&field, Qt::Key_9);
  QTest::keyPress(&field, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyClick(&field, Qt::Key_Colon, Qt::ShiftModifier);
  QTest::keyRelease(&field, Qt::Key_Shift);
  QTest::keyClick(&field, Qt::Key_3);
  QTest::keyClick(&field, Qt::Key_0);
  EXPECT_EQ(field.time(), QTime(9, 30)) << field.time().toString().toStdString();
}

TEST(TypedDateTimeFields, DatesTypedInTheOrderOfTheFormat) {
  struct Case {
    const char* format;
    const char* typed;
    const char* whileTyping;
    const char* finished;
  };
  const std::vector<Case> cases = {
      {"dd.MM.yy", "15.09.2026", "2026-09-15", "2026-09-15"},
      {"dd.MM.yy", "15.9.26", "none", "2026-09-15"},
      {"dd.MM.yy", "15092026", "2026-09-15", "2026-09-15"},
      {"dd.MM.yy", "150926", "none", "2026-09-15"},
      {"dd.MM.yy", "15.09.", "none", "2031-09-15"},  // the year of the field's value
      {"dd.MM.yy", "15.09", "none", "2031-09-15"},
      {"dd.MM.yy", "31.02.2026", "none", "none"},
      {"dd.MM.yy", "15.13.2026", "none", "none"},
      {"dd.MM.yy", "15.09.202", "none", "none"},
      {"dd.MM.yy", "1509202", "none", "none"},
      {"dd/MM/yyyy", "15/09/2026", "2026-09-15", "2026-09-15"},
      {"dd/MM/yyyy", "15-9-2026", "2026-09-15", "2026-09-15"},
      {"MM/dd/yyyy", "09/15/2026", "2026-09-15", "2026-09-15"},
      {"MM/dd/yyyy", "09152026", "2026-09-15", "2026-09-15"},
      {"yyyy-MM-dd", "2026-09-15", "2026-09-15", "2026-09-15"},
      {"yyyy-MM-dd", "20260915", "2026-09-15", "2026-09-15"},
      {"yyyy-MM-dd", "09-15", "none", "none"},  // without the year only where it comes last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.typed);
    const QString format = QString::fromLatin1(c.format);
    EXPECT_EQ(shown(DateField::parseDate(QString::fromLatin1(c.typed), format, false, 2031)), c.whileTyping);
    EXPECT_EQ(shown(DateField::parseDate(QString::fromLatin1(c.typed), format, true, 2031)), c.finished);
  }
}

}  // namespace
}  // namespace velmora
