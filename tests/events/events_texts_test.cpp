// The questions of the events screens that name what they are about: each language's sentence with
// the name set in as it is, whatever characters it holds.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/generated/app_localizations.h"
#include "modules/events/presentation/events_texts.h"
#include "modules/events/state/appointment_input_texts.h"

namespace velmora::test {
namespace {

// Builds a QLocale from a code such as "fr" and returns the localization table that
// lookupAppLocalizations picks for it; each case reads its messages from that table.
const AppLocalizations& table(const char* locale) {
  return lookupAppLocalizations(QLocale(QString::fromLatin1(locale)));
}

// The name has spaces at both ends, %1 and %2 markers and German quotes. The expectations keep all
// of these, so each message builder must insert the name unchanged, without trimming it or
// treating its markers as further placeholders.
TEST(EventsTexts, QuestionsSetTheNameIntoEachLanguagesSentence) {
  // Place markers, quotes and spaces in a name are text like any other.
  const QString name = QString::fromUtf8(" Lager %1 „Süd“ %2 ");
  // One row per locale, holding the three whole sentences expected for the name; each is compared
  // as a full string, so each language's quotes and spacing count.
  struct Case {
    const char* locale;
    const char* overlay;
    const char* roomOccupied;
    const char* appointment;
  };
  // The French sentences show two spaces after "«" and after the opening quote. One space comes
  // from the sentence, which sets the name off by a space, and one is the name's own leading
  // space. The same holds before "»" and before the closing quote.
  const Case cases[] = {
      {"de", "Soll das Overlay \" Lager %1 „Süd“ %2 \" wirklich gelöscht werden?",
       "Der Raum „ Lager %1 „Süd“ %2 “ ist im gewählten Zeitraum bereits belegt. "
       "Möchtest du einen anderen Raum auswählen oder den Termin trotzdem erstellen?",
       "Soll der Termin \" Lager %1 „Süd“ %2 \" wirklich gelöscht werden?"},
      {"en", "Do you really want to delete the \" Lager %1 „Süd“ %2 \" overlay?",
       "The room “ Lager %1 „Süd“ %2 ” is already occupied during the selected period. "
       "Would you like to choose another room or create the appointment anyway?",
       "Do you really want to delete the appointment \" Lager %1 „Süd“ %2 \"?"},
      {"fr", "Voulez-vous vraiment supprimer le calque \" Lager %1 „Süd“ %2 \" ?",
       "La salle «  Lager %1 „Süd“ %2  » est déjà occupée pendant la période choisie. Souhaitez-vous choisir "
       "une autre salle ou créer le rendez-vous malgré tout ?",
       "Voulez-vous vraiment supprimer le rendez-vous \"  Lager %1 „Süd“ %2  \" ?"},
      {"it", "Vuoi davvero eliminare la sovrapposizione \" Lager %1 „Süd“ %2 \"?",
       "La sala « Lager %1 „Süd“ %2 » è già occupata nel periodo selezionato. Vuoi scegliere un’altra sala o "
       "creare comunque l’appuntamento?",
       "Vuoi davvero eliminare l’appuntamento \" Lager %1 „Süd“ %2 \"?"},
  };
  // The locale code is streamed into every failure, so a wrong sentence names the row it came
  // from.
  for (const Case& c : cases) {
    const AppLocalizations& l10n = table(c.locale);
    EXPECT_EQ(events_texts::deleteOverlayMessage(l10n, name), QString::fromUtf8(c.overlay)) << c.locale;
    EXPECT_EQ(appointment_input_texts::roomOccupiedMessage(l10n, name), QString::fromUtf8(c.roomOccupied))
        << c.locale;
    EXPECT_EQ(appointment_input_texts::deleteMessage(l10n, name), QString::fromUtf8(c.appointment))
        << c.locale;
  }
  // An empty name leaves the sentence around it.
  EXPECT_EQ(appointment_input_texts::deleteMessage(table("fr"), QString()),
            QString::fromUtf8("Voulez-vous vraiment supprimer le rendez-vous \"  \" ?"));
}

}  // namespace
}  // namespace velmora::test
