/*
 * Field checks for the key forms, built on regular expressions that are compiled once in
 * function-local statics. Every public rule returns nothing on success or a localized error text.
 * The optional rules pass blank text, and requiredSafeText rejects it. The text, e-mail and phone
 * rules run the injection test first, so its message wins over the format message. depotOf and
 * integerOf turn already-checked text into numbers and give 0 for blank or unparsable input.
 */
#include "modules/key_management/presentation/widgets/key_form_widgets/key_form_validators.h"

#include <QRegularExpression>

#include "core/utils/localized_text.h"

namespace velmora {

namespace {

// The match is unanchored and case-insensitive. It fires on any of < > ; ' " or a backslash; on
// the listed statement words as whole words; on "<script", "javascript:" or "${"; and on "--"
// followed by whitespace. For example, "Büro 3" passes, "O'Brien" fails on the apostrophe, "Update
// list" fails on UPDATE, and "Updated" passes because of the word boundary.
const QRegularExpression& injectionPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"([<>;'"\\]|(\b(SELECT|INSERT|UPDATE|DELETE|DROP|ALTER|EXEC|UNION|CREATE|TRUNCATE)\b))"
                     R"(|(<\s*script)|(javascript\s*:)|(\$\{)|(--\s))"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// Compiled without options, so these patterns are case-sensitive apart from their explicit letter
// ranges.
QRegularExpression compiled(const QString& expression) {
  return QRegularExpression(expression);
}

const QRegularExpression& safeTextPattern() {
  static const QRegularExpression pattern =
      compiled(QString::fromUtf8(R"(^[a-zA-ZÀ-ÿäöüÄÖÜß\d\s.,\-/()+@#&]+$)"));
  return pattern;
}
const QRegularExpression& decimalPattern() {
  // "12,50" and "12.5" match; "12.", ",5" and "-3" do not.
  static const QRegularExpression pattern = compiled(QStringLiteral(R"(^\d+([.,]\d+)?$)"));
  return pattern;
}
const QRegularExpression& integerPattern() {
  // Digits only, with no sign and no separators.
  static const QRegularExpression pattern = compiled(QStringLiteral(R"(^\d+$)"));
  return pattern;
}
const QRegularExpression& emailPattern() {
  static const QRegularExpression pattern = compiled(QStringLiteral(R"(^[\w.\-+]+@[\w.\-]+\.\w{2,}$)"));
  return pattern;
}
const QRegularExpression& phonePattern() {
  // An optional leading + followed by digits, spaces and - / ( ) . characters; "+41 (0)44 123-45"
  // matches.
  static const QRegularExpression pattern = compiled(QStringLiteral(R"(^\+?[\d\s\-/().]+$)"));
  return pattern;
}

bool blank(const QString& text) {
  return text.trimmed().isEmpty();
}

}  // namespace

KeyFormValidators::Result KeyFormValidators::noInjection(const AppLocalizations& l10n, const QString& text) {
  // Blank text always passes. Otherwise a match anywhere in the text rejects it.
  if (blank(text) || !injectionPattern().match(text).hasMatch()) return std::nullopt;
  return localizedText(l10n, QStringLiteral("Ungültige Sonderzeichen erkannt"),
                       QStringLiteral("Invalid special characters detected"),
                       QStringLiteral("Caractères spéciaux non valides détectés"),
                       QStringLiteral("Rilevati caratteri speciali non validi"));
}

KeyFormValidators::Result KeyFormValidators::required(const AppLocalizations& l10n, const QString& text,
                                                      const QString& label) {
  // The message is built from the label, so "Name" gives "Name is required".
  if (!blank(text)) return std::nullopt;
  return label + localizedText(l10n, QStringLiteral(" ist erforderlich"), QStringLiteral(" is required"),
                               QStringLiteral(" est requis"), QStringLiteral(" è obbligatorio"));
}

KeyFormValidators::Result KeyFormValidators::validateSafeText(const AppLocalizations& l10n,
                                                              const QString& text) {
  // Both callers reach this only with non-blank text. The trimmed text is what must fit the
  // allowed characters.
  if (Result injection = noInjection(l10n, text)) return injection;
  if (safeTextPattern().match(text.trimmed()).hasMatch()) return std::nullopt;
  return localizedText(l10n, QStringLiteral("Ungültige Zeichen im Text"),
                       QStringLiteral("Invalid characters in text"),
                       QStringLiteral("Caractères non valides dans le texte"),
                       QStringLiteral("Caratteri non validi nel testo"));
}

KeyFormValidators::Result KeyFormValidators::optionalSafeText(const AppLocalizations& l10n,
                                                              const QString& text) {
  if (blank(text)) return std::nullopt;
  return validateSafeText(l10n, text);
}

KeyFormValidators::Result KeyFormValidators::requiredSafeText(const AppLocalizations& l10n,
                                                              const QString& text, const QString& label) {
  if (Result missing = required(l10n, text, label)) return missing;
  return validateSafeText(l10n, text);
}

KeyFormValidators::Result KeyFormValidators::optionalInteger(const AppLocalizations& l10n,
                                                             const QString& text) {
  if (blank(text)) return std::nullopt;
  // A number too large for the record would be saved as 0: refused like letters.
  bool fits = false;
  text.trimmed().toInt(&fits);
  // For example, "2147483648" matches the digit pattern but is one past the largest int, so toInt
  // reports failure and the text is refused.
  if (integerPattern().match(text.trimmed()).hasMatch() && fits) return std::nullopt;
  return localizedText(
      l10n, QStringLiteral("Bitte nur Zahlen eingeben"), QStringLiteral("Please enter numbers only"),
      QStringLiteral("Veuillez saisir uniquement des chiffres"), QStringLiteral("Inserisci solo numeri"));
}

KeyFormValidators::Result KeyFormValidators::optionalDecimal(const AppLocalizations& l10n,
                                                             const QString& text) {
  // No injection test is needed here, because the pattern allows only digits and one separator.
  if (blank(text) || decimalPattern().match(text.trimmed()).hasMatch()) return std::nullopt;
  return localizedText(l10n, QStringLiteral("Bitte einen gültigen Betrag eingeben"),
                       QStringLiteral("Please enter a valid amount"),
                       QStringLiteral("Veuillez saisir un montant valide"),
                       QStringLiteral("Inserisci un importo valido"));
}

KeyFormValidators::Result KeyFormValidators::optionalEmail(const AppLocalizations& l10n,
                                                           const QString& text) {
  if (blank(text)) return std::nullopt;
  if (Result injection = noInjection(l10n, text)) return injection;
  if (emailPattern().match(text.trimmed()).hasMatch()) return std::nullopt;
  return localizedText(l10n, QStringLiteral("Bitte eine gültige E-Mail eingeben"),
                       QStringLiteral("Please enter a valid email address"),
                       QStringLiteral("Veuillez saisir une adresse e-mail valide"),
                       QStringLiteral("Inserisci un indirizzo e-mail valido"));
}

KeyFormValidators::Result KeyFormValidators::optionalPhone(const AppLocalizations& l10n,
                                                           const QString& text) {
  if (blank(text)) return std::nullopt;
  if (Result injection = noInjection(l10n, text)) return injection;
  if (phonePattern().match(text.trimmed()).hasMatch()) return std::nullopt;
  return localizedText(l10n, QStringLiteral("Nur Ziffern, +, -, / und Leerzeichen erlaubt"),
                       QStringLiteral("Only digits, +, -, / and spaces are allowed"),
                       QStringLiteral("Seuls les chiffres, +, -, / et espaces sont autorisés"),
                       QStringLiteral("Sono ammessi solo cifre, +, -, / e spazi"));
}

KeyFormValidators::Result KeyFormValidators::optionalMultiline(const AppLocalizations& l10n,
                                                               const QString& text) {
  // Only the injection test applies, with no character set, so line breaks and any letters pass,
  // and blank text passes too.
  return noInjection(l10n, text);
}

double KeyFormValidators::depotOf(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0.0;
  bool ok = false;
  const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  return ok ? value : 0.0;
}

int KeyFormValidators::integerOf(const QString& text) {
  bool ok = false;
  // Blank text, text that is not a number, and numbers beyond int range all make toInt fail, so
  // each gives 0.
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

}  // namespace velmora
