#include "modules/members/helpers/person_icon_helper.h"

#include <QDate>

namespace velmora {

char32_t PersonIconHelper::getPersonIcon(const QString& birthDate, PersonGenderHelper gender, int currentYear) {
  const bool woman = gender == PersonGenderHelper::woman;
  // A calendar date without a time of day: its year is the same in every zone.
  const QDate date = QDate::fromString(birthDate, QStringLiteral("dd.MM.yyyy"));
  const int birthYear = date.isValid() ? date.year() : 1900;
  if (birthYear == 1900 || birthYear == 0) return woman ? kWomanAdult : kManAdult;
  const int age = currentYear - birthYear;
  if (age > 65) return woman ? kWomanSenior : kManSenior;
  if (age >= 17) return woman ? kWomanAdult : kManAdult;
  if (age >= 4) return woman ? kGirl : kBoy;
  if (age >= 2) return kToddler;
  return kBaby;
}

}  // namespace velmora
