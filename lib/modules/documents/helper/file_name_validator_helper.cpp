/*
 * Checks a proposed file name against fixed rules and turns the outcome into a localized message.
 * validate trims first and tests the rules in a set order, returning either the trimmed name or
 * the first error. message maps that error to German, English, French or Italian text through
 * localizedText, and appends the list of forbidden characters where needed.
 */
#include "modules/documents/helper/file_name_validator_helper.h"

#include "core/utils/localized_text.h"

namespace velmora {

namespace {

// The characters refused anywhere in a name. forbiddenList shows this same set to the user, so
// changing it here also changes the message.
const QString kForbidden = QStringLiteral("\\/:*?\"<>|");

QString forbiddenList() {
  QStringList characters;
  for (const QChar c : kForbidden) characters << QString(c);
  return characters.join(QLatin1Char(' '));
}

}  // namespace

// The order of the checks matters: a name that is both too long and contains a slash reports
// forbiddenCharacters. For example, "  report.  " trims to "report." and fails with invalidDots.
// On success the result holds the trimmed text, not the input.
FileNameValidationResult FileNameValidatorHelper::validate(const QString& name) {
  const QString trimmed = name.trimmed();
  const auto fail = [](FileNameValidationError error) {
    return FileNameValidationResult{std::nullopt, error};
  };
  if (trimmed.isEmpty()) return fail(FileNameValidationError::empty);
  for (const QChar c : trimmed)
    if (c.unicode() <= 0x1F) return fail(FileNameValidationError::controlCharacters);
  for (const QChar c : trimmed)
    if (kForbidden.contains(c)) return fail(FileNameValidationError::forbiddenCharacters);
  if (trimmed.startsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('.')))
    return fail(FileNameValidationError::invalidDots);
  // Length counts UTF-16 code units, so a character outside the Basic Multilingual Plane uses two
  // of the 255.
  if (trimmed.size() > kMaxLength) return fail(FileNameValidationError::tooLong);
  return FileNameValidationResult{trimmed, std::nullopt};
}

QString FileNameValidatorHelper::message(const AppLocalizations& l10n,
                                         const FileNameValidationResult& result) {
  // A result without an error, whether valid or default-constructed, gets the generic text.
  if (!result.error) {
    return localizedText(l10n, QStringLiteral("Ungültiger Dateiname."), QStringLiteral("Invalid file name."),
                         QStringLiteral("Nom de fichier non valide."),
                         QStringLiteral("Nome file non valido."));
  }
  switch (*result.error) {
    case FileNameValidationError::empty:
      return localizedText(l10n, QStringLiteral("Der Dateiname darf nicht leer sein."),
                           QStringLiteral("The file name must not be empty."),
                           QStringLiteral("Le nom du fichier ne doit pas être vide."),
                           QStringLiteral("Il nome del file non può essere vuoto."));
    case FileNameValidationError::controlCharacters:
      return localizedText(
          l10n, QStringLiteral("Der Dateiname enthält ungültige Steuerzeichen."),
          QStringLiteral("The file name contains invalid control characters."),
          QStringLiteral("Le nom du fichier contient des caractères de contrôle non valides."),
          QStringLiteral("Il nome del file contiene caratteri di controllo non validi."));
    case FileNameValidationError::forbiddenCharacters:
      return localizedText(l10n, QStringLiteral("Der Dateiname enthält verbotene Zeichen: "),
                           QStringLiteral("The file name contains forbidden characters: "),
                           QStringLiteral("Le nom du fichier contient des caractères interdits : "),
                           QStringLiteral("Il nome del file contiene caratteri non consentiti: ")) +
             forbiddenList();
    case FileNameValidationError::invalidDots:
      return localizedText(
          l10n, QStringLiteral("Dateinamen dürfen nicht mit einem Punkt beginnen oder enden."),
          QStringLiteral("File names must not begin or end with a period."),
          QStringLiteral("Le nom du fichier ne doit pas commencer ni se terminer par un point."),
          QStringLiteral("Il nome del file non può iniziare o terminare con un punto."));
    case FileNameValidationError::tooLong:
      // The 255 in these texts is written out by hand and must follow kMaxLength if that changes.
      return localizedText(l10n, QStringLiteral("Der Dateiname ist zu lang (maximal 255 Zeichen)."),
                           QStringLiteral("The file name is too long (maximum 255 characters)."),
                           QStringLiteral("Le nom du fichier est trop long (255 caractères maximum)."),
                           QStringLiteral("Il nome del file è troppo lungo (massimo 255 caratteri)."));
  }
  // Reached only for an error value outside the enumerators, and gives an empty text.
  return {};
}

}  // namespace velmora
