#pragma once

#include <optional>

#include <QString>

#include "core/generated/app_localizations.h"

namespace velmora {

// The field rules of the key-management forms. Each returns the error text in the table's
// language, or nothing when the text passes. "Blank" is empty after trimming. The injection test
// is a form rule that keeps stray markup and statement words out of the records; it is no
// protection of the backend, which treats every text as data.
class KeyFormValidators {
 public:
  using Result = std::optional<QString>;

  static Result noInjection(const AppLocalizations& l10n, const QString& text);
  static Result optionalSafeText(const AppLocalizations& l10n, const QString& text);
  static Result requiredSafeText(const AppLocalizations& l10n, const QString& text, const QString& label);
  // Digits only, and a number that fits the record's field.
  static Result optionalInteger(const AppLocalizations& l10n, const QString& text);
  static Result optionalDecimal(const AppLocalizations& l10n, const QString& text);
  static Result optionalEmail(const AppLocalizations& l10n, const QString& text);
  static Result optionalPhone(const AppLocalizations& l10n, const QString& text);
  static Result optionalMultiline(const AppLocalizations& l10n, const QString& text);

  // The amount of a Depot text that passed optionalDecimal ("12,50" gives 12.5); blank gives 0.
  static double depotOf(const QString& text);
  // The number of a Laufnummer text that passed optionalInteger; blank gives 0.
  static int integerOf(const QString& text);

 private:
  static Result required(const AppLocalizations& l10n, const QString& text, const QString& label);
  static Result validateSafeText(const AppLocalizations& l10n, const QString& text);
};

}  // namespace velmora
