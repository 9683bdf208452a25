/*
 * Checks how the app picks a localization table for a locale, and what text the tables, inline
 * translations and field-label lookups return. The table helper resolves a locale name through
 * lookupAppLocalizations. The tests compare that result, or the one from appLocalizationsFor, by
 * locale name, concrete class or returned text. German is the fallback wherever a language is not
 * supported.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "core/generated/app_localizations.h"
#include "core/generated/app_localizations_de.h"
#include "core/generated/app_localizations_en.h"
#include "core/generated/app_localizations_fr.h"
#include "core/generated/app_localizations_it.h"
#include "core/utils/app_locale_resolution.h"
#include "core/utils/field_label_localizer.h"
#include "core/utils/localized_text.h"

namespace velmora {
namespace {

// Turns a locale name such as de_CH into a QLocale and returns the table that the lookup hands
// back by reference.
const AppLocalizations& table(const char* locale) {
  return lookupAppLocalizations(QLocale(QString::fromLatin1(locale)));
}

// Only the language part decides: regional variants share one table, and unsupported languages and
// the C locale get German.
TEST(AppLocalizations, LookupByLanguageCodeWithGermanForEverythingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"de", "de"},    {"de_CH", "de"}, {"en_US", "en"}, {"en_GB", "en"}, {"fr_CH", "fr"}, {"fr", "fr"},
      {"it_CH", "it"}, {"es_ES", "de"}, {"rm_CH", "de"}, {"ja_JP", "de"}, {"C", "de"},
  };
  for (const auto& [locale, language] : cases) {
    EXPECT_EQ(table(locale).localeName(), QString::fromLatin1(language)) << locale;
  }
  // Checks the concrete class, not just the reported name, so the fallback really is the German
  // table.
  EXPECT_TRUE(dynamic_cast<const AppLocalizationsFr*>(&table("fr_CH")));
  EXPECT_TRUE(dynamic_cast<const AppLocalizationsDe*>(&table("es_ES")));
  EXPECT_EQ(AppLocalizations::supportedLanguages(), (QStringList{"de", "en", "fr", "it"}));
}

TEST(AppLocalizations, TextsComeFromTheTableInEveryLanguage) {
  // A few texts with the characters that are easy to garble on the way through the generator.
  const struct {
    // Holds a member function pointer, which is called with the table as its object.
    std::function<QString(const AppLocalizations&)> text;
    const char* de;
    const char* en;
    const char* fr;
    const char* it;
  } cases[] = {
      {&AppLocalizations::worktimeTabAbsence, "Absenzen", "Absences", "Absences", "Assenze"},
      {&AppLocalizations::dashboardConfigLoadFailed, "Dashboard-Konfiguration konnte nicht geladen werden.",
       "The dashboard configuration could not be loaded.",
       "La configuration du tableau de bord n’a pas pu être chargée.",
       "Non è stato possibile caricare la configurazione della dashboard."},
      {&AppLocalizations::worktimeForgottenClockOutSaved, "Die vergessene Ausstempelung wurde gespeichert.",
       "The forgotten clock-out was saved.", "La sortie oubliée a été enregistrée.",
       "L'uscita dimenticata è stata salvata."},
      {&AppLocalizations::eventsRoomsLoadFailed, "Die Räume konnten nicht geladen werden.",
       "The rooms could not be loaded.", "Les salles n’ont pas pu être chargées.",
       "Non è stato possibile caricare le sale."},
      {&AppLocalizations::searchLoadFailedHint, "Fehler beim Laden", "Failed to load", "Erreur de chargement",
       "Errore di caricamento"},
  };
  for (const auto& c : cases) {
    // The expected texts are UTF-8 literals, so they are converted with fromUtf8 to keep accents
    // and typographic apostrophes intact.
    EXPECT_EQ(c.text(table("de")), QString::fromUtf8(c.de));
    EXPECT_EQ(c.text(table("en")), QString::fromUtf8(c.en));
    EXPECT_EQ(c.text(table("fr")), QString::fromUtf8(c.fr));
    EXPECT_EQ(c.text(table("it")), QString::fromUtf8(c.it));
  }
}

// With nothing picked, system languages are tried in order and the first supported one wins: es-ES
// is skipped and it-CH gives it. An empty or wholly unsupported list gives German, and a picked
// locale overrides the system list.
TEST(AppLocalizations, LanguageRulePickedThenSystemThenGerman) {
  const struct {
    std::optional<QLocale> picked;
    QStringList system;
    const char* expected;
  } cases[] = {
      {std::nullopt, {"es-ES"}, "de"},
      {std::nullopt, {}, "de"},
      {std::nullopt, {"fr-CH"}, "fr"},
      {std::nullopt, {"es-ES", "it-CH", "en"}, "it"},
      {std::nullopt, {"en-GB", "de-CH"}, "en"},
      {QLocale(QLocale::French, QLocale::Switzerland), {"en-US"}, "fr"},
      {QLocale(QLocale::Italian), {"fr-FR"}, "it"},
      {QLocale(QLocale::German), {"en-US"}, "de"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system.join(',').toStdString());
    EXPECT_EQ(appLocalizationsFor(c.picked, c.system).localeName(), QString::fromLatin1(c.expected));
  }
  // Spanish system, nothing picked: generated and inline texts are both German.
  const AppLocalizations& spanish = appLocalizationsFor(std::nullopt, {"es-ES"});
  EXPECT_EQ(spanish.worktimeTabWork(), "Arbeit");
  EXPECT_EQ(localizedText(spanish, "Ja", "Yes", "Oui", "Sì"), "Ja");
}

TEST(AppLocalizations, InlineTextsFollowTheClassOfTheTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"de", "Ja"}, {"en", "Yes"}, {"fr", "Oui"}, {"it", "Sì"}};
  for (const auto& [locale, expected] : cases) {
    EXPECT_EQ(localizedText(table(locale), "Ja", "Yes", "Oui", "Sì"), QString::fromUtf8(expected)) << locale;
  }
  // The class decides, not the locale name it was made with.
  const AppLocalizationsFr swissFrench(QStringLiteral("fr_CH"));
  EXPECT_EQ(localizedText(swissFrench, "Ja", "Yes", "Oui", "Sì"), "Oui");
  // languageOf also goes by the class, giving fr for a table made with fr_CH.
  EXPECT_EQ(languageOf(swissFrench), AppLanguage::fr);
}

// Keys are matched after normalisation, so case, hyphens and surrounding blanks do not matter.
// Unknown keys, and keys with nothing left, return the fallback. An unsupported language such as
// es gets the German label.
TEST(FieldLabelLocalizer, ResolvesNormalisedKeysInEveryLanguage) {
  const struct {
    const char* key;
    const char* locale;
    const char* expected;
  } cases[] = {
      {"Haus-Nr.", "de", "Hausnummer"},
      {"Haus-Nr.", "fr", "Numéro"},
      {"ZIP", "de", "PLZ"},
      {"ZIP", "fr", "NPA"},
      {"ZIP", "it", "CAP"},
      {"Geburts-Datum", "en", "Date of birth"},
      {"E-Mail", "it", "E-mail"},
      {"  name ", "it", "Cognome"},
      {"Nationalität", "de", "Nationalität"},
      {"STAATSANGEHÖRIGKEIT", "en", "Nationality"},
      {"Straße", "en", "Street"},
      {"birth_date_text", "fr", "Date de naissance (texte)"},
      {"Anrede", "fr", "Formule d’appel"},
      {"stateId", "es", "Status"},  // any other language: German
      {"Unbekannt", "de", "fallback"},
      {"", "de", "fallback"},
      {" -.- ", "en", "fallback"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldLabelLocalizer::resolve(table(c.locale), QString::fromUtf8(c.key), "fallback"),
              QString::fromUtf8(c.expected))
        << c.key << " in " << c.locale;
  }
  // normalizeKey lowercases and drops hyphens.
  EXPECT_EQ(FieldLabelLocalizer::normalizeKey("Geburts-Datum"), "geburtsdatum");
  EXPECT_EQ(FieldLabelLocalizer::normalizeKey("E-Mail"), "email");
}

}  // namespace
}  // namespace velmora
