#pragma once

#include <QString>

namespace velmora {

enum class PersonGenderHelper { woman = 0, men = 1 };

// The person icon of the member list: by age group and gender.
class PersonIconHelper {
 public:
  // Material icon code points.
  static constexpr char32_t kWomanAdult = 0xF05AB;
  static constexpr char32_t kManAdult = 0xF0538;
  static constexpr char32_t kWomanSenior = 0xF04F9;
  static constexpr char32_t kManSenior = 0xE222;
  static constexpr char32_t kGirl = 0xF0513;
  static constexpr char32_t kBoy = 0xF04C8;
  static constexpr char32_t kToddler = 0xE160;
  static constexpr char32_t kBaby = 0xE1A2;

  // The icon for a birth date written "dd.MM.yyyy" (a date that does not read counts as the year
  // 1900, an unknown age) in the given current year. The age is counted in whole years.
  static char32_t getPersonIcon(const QString& birthDate, PersonGenderHelper gender, int currentYear);
};

}  // namespace velmora
