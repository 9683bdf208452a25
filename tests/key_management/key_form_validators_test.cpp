// The field rules of the key-management forms, as tables of texts and the message each gives.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/generated/app_localizations.h"
#include "modules/key_management/presentation/form/key_form_values.h"
#include "modules/key_management/presentation/widgets/key_form_widgets/key_form_validators.h"

namespace velmora::test {
namespace {

// Every expected message in the tables is German, so each validation gets the German
// localizations.
const AppLocalizations& german() {
  return lookupAppLocalizations(QLocale(QStringLiteral("de")));
}

// These two refusals are shared by several validators. The tables show that the injection message
// wins over a validator's own message: "lea'@example.ch" gives kInjection rather than the mail
// text, and so does "061;1" for the phone.
const char* const kInjection = "Ungültige Sonderzeichen erkannt";
const char* const kUnsafe = "Ungültige Zeichen im Text";

// Rows hold UTF-8 literals and are converted with fromUtf8 where they are used, so letters like ü,
// ë and Ł reach the validator as one character each.
struct Case {
  const char* text;
  const char* error;  // "" when the text passes
};

// A passing result is an empty optional, which value_or turns into an empty QString. One EXPECT_EQ
// therefore covers both a pass and a message, and the streamed text names the failing row.
void expectTable(KeyFormValidators::Result (*validate)(const AppLocalizations&, const QString&),
                 std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const auto result = validate(german(), QString::fromUtf8(c.text));
    EXPECT_EQ(result.value_or(QString()), QString::fromUtf8(c.error)) << "text: " << c.text;
  }
}

// "Łukasz" fails with kUnsafe, while a quote, semicolon, backslash or angle bracket gives
// kInjection. Statement words match in any case but only as whole words, so "Selection" passes. "x
// -- y" fails while "x--y" passes.
TEST(KeyFormValidators, SafeTextRefusesMarkupStatementWordsAndForeignLetters) {
  expectTable(&KeyFormValidators::optionalSafeText,
              {
                  {"", ""},
                  {"   ", ""},
                  {"Hans-Peter", ""},
                  {"Zoë", ""},  // ë lies in À-ÿ
                  {"Müller & Söhne (AG) 3/4 #1 +a@b.", ""},
                  {"Łukasz", kUnsafe},  // Ł lies outside
                  {"Anna!", kUnsafe},
                  {"O'Brien", kInjection},
                  {"a;b", kInjection},
                  {"say \"hi\"", kInjection},
                  {"back\\slash", kInjection},
                  {"<b>", kInjection},
                  {"select", kInjection},
                  {"SeLeCt", kInjection},
                  {"Selection", ""},  // the word inside another passes
                  {"drop table", kInjection},
                  {"x -- y", kInjection},
                  {"x--y", ""},
                  {"javascript :x", kInjection},  // a blank before the colon still counts
                  {"${x}", kInjection},
              });
}

// A blank-only text counts as empty and yields the label inside the language's "required" message.
// A filled text yields nullopt. The last call shows that the injection check still applies to
// required fields.
TEST(KeyFormValidators, RequiredTextNamesItsLabelInTheLanguage) {
  const struct {
    const char* locale;
    const char* label;
    const char* error;
  } cases[] = {
      {"de", "Vorname", "Vorname ist erforderlich"},
      {"en", "First name", "First name is required"},
      {"fr", "Prénom", "Prénom est requis"},
      {"it", "Nome", "Nome è obbligatorio"},
  };
  for (const auto& c : cases) {
    const AppLocalizations& l10n = lookupAppLocalizations(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(KeyFormValidators::requiredSafeText(l10n, QStringLiteral("  "), QString::fromUtf8(c.label)),
              QString::fromUtf8(c.error));
    EXPECT_EQ(KeyFormValidators::requiredSafeText(l10n, QStringLiteral("Lea"), QString::fromUtf8(c.label)),
              std::nullopt);
  }
  EXPECT_EQ(KeyFormValidators::requiredSafeText(german(), QStringLiteral("Le;a"), QStringLiteral("Vorname")),
            QString::fromUtf8(kInjection));
}

// Integers accept surrounding blanks but no sign, no fraction and nothing past 2147483647, the
// largest signed 32-bit value. Decimals take one comma or one dot, need a digit before it and
// refuse a sign. A mail address needs a top-level part of at least two letters. "(061) 123" is a
// valid phone number, while a text with letters or a dot is not.
TEST(KeyFormValidators, NumbersAmountsMailAndPhone) {
  const char* const numbers = "Bitte nur Zahlen eingeben";
  expectTable(&KeyFormValidators::optionalInteger, {{"", ""},
                                                    {"12", ""},
                                                    {" 7 ", ""},
                                                    {"1a", numbers},
                                                    {"-3", numbers},
                                                    {"1.5", numbers},
                                                    {"99999999999", numbers},  // does not fit the record
                                                    {"2147483647", ""}});
  const char* const amount = "Bitte einen gültigen Betrag eingeben";
  expectTable(&KeyFormValidators::optionalDecimal, {{"", ""},
                                                    {"12,50", ""},
                                                    {"12.5", ""},
                                                    {"20", ""},
                                                    {"1.2.3", amount},
                                                    {"1,2,3", amount},
                                                    {"12a", amount},
                                                    {",5", amount},
                                                    {"-1", amount}});
  const char* const mail = "Bitte eine gültige E-Mail eingeben";
  expectTable(&KeyFormValidators::optionalEmail, {{"", ""},
                                                  {"lea.weber@example.ch", ""},
                                                  {"lea@example.c", mail},
                                                  {"lea@example.co", ""},
                                                  {"lea.example.ch", mail},
                                                  {"lea'@example.ch", kInjection}});
  const char* const phone = "Nur Ziffern, +, -, / und Leerzeichen erlaubt";
  expectTable(&KeyFormValidators::optionalPhone, {{"", ""},
                                                  {"+41 61 123 45 67", ""},
                                                  {"061/123-45.67 (Büro)", phone},
                                                  {"(061) 123", ""},
                                                  {"0800 CALL", phone},
                                                  {"061;1", kInjection}});
  // Multiline text allows line breaks and '!' but runs the same markup and statement-word checks,
  // so "update" at the start of a line is refused.
  expectTable(&KeyFormValidators::optionalMultiline,
              {{"", ""}, {"Zwei\nZeilen!", ""}, {"Tür <script>", kInjection}, {"update\nnötig", kInjection}});
}

// depotOf reads either decimal separator and maps empty or blank-only text to 0.0. integerOf maps
// an empty string to 0 and ignores surrounding blanks.
TEST(KeyFormValidators, DepotAndLaufnummerTexts) {
  const struct {
    const char* text;
    double depot;
  } depots[] = {{"12,50", 12.5}, {"12.5", 12.5}, {"", 0.0}, {"  ", 0.0}, {"20", 20.0}};
  for (const auto& d : depots)
    EXPECT_DOUBLE_EQ(KeyFormValidators::depotOf(QString::fromUtf8(d.text)), d.depot);
  EXPECT_EQ(KeyFormValidators::integerOf(QString()), 0);
  EXPECT_EQ(KeyFormValidators::integerOf(QStringLiteral(" 42 ")), 42);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// splitPlzOrt takes the first token as the postal code, with a tab also counting as a separator.
// The rest becomes the town, with runs of blanks collapsed. joinPlzOrt puts one blank between the
// two parts. For example, "  4051   Basel  Stadt " splits into 4051 and "Basel Stadt" and joins
// back as "4051 Basel Stadt".
TEST(KeyFormValues, PostalCodeAndTownShareOneField) {
  const struct {
    const char* text;
    PlzOrt split;
    const char* shown;  // the field filled back from the record
  } cases[] = {
      {"4051 Basel", {"4051", "Basel"}, "4051 Basel"},
      {"  4051   Basel  Stadt ", {"4051", "Basel Stadt"}, "4051 Basel Stadt"},
      {"4051", {"4051", ""}, "4051"},
      {"   ", {"", ""}, ""},
      {"1700\tFribourg", {"1700", "Fribourg"}, "1700 Fribourg"},
  };
  // Each row checks the round trip: first the split record, then the text the field shows when it
  // is filled back from that record.
  for (const auto& c : cases) {
    const PlzOrt split = splitPlzOrt(QString::fromUtf8(c.text));
    EXPECT_EQ(split, c.split) << c.text;
    EXPECT_EQ(joinPlzOrt(split.plz, split.ort), QString::fromUtf8(c.shown)) << c.text;
  }
  // An empty postal code leaves only the town, with no leading blank.
  EXPECT_EQ(joinPlzOrt(QString(), QStringLiteral("Basel")), QStringLiteral("Basel"));
}

}  // namespace
}  // namespace velmora::test
