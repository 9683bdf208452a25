/*
 * Maps field names to labels in four languages through one fixed table, where each row lists the
 * spellings a normalised key may take and its German, English, French and Italian labels.
 * rowsByKey indexes every spelling to its row once. resolve normalises a key and looks it up, and
 * localizedText picks the text of the table's language. resolveField tries the system name first
 * and the server's label second.
 */
#include "core/utils/field_label_localizer.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <vector>

#include "core/utils/localized_text.h"

namespace velmora {

namespace {

// Keys must already be in normalised form (lower case, only a-z and 0-9), since lookups only ever
// use normalised text.
struct LabelRow {
  QStringList keys;
  std::array<QString, 4> texts;  // de, en, fr, it
};

const std::vector<LabelRow>& labelRows() {
  static const std::vector<LabelRow> kRows = {
      {{"firstname", "vorname"}, {"Vorname", "First name", "Prénom", "Nome"}},
      {{"lastname", "nachname", "name"}, {"Name", "Last name", "Nom", "Cognome"}},
      {{"birthdate", "geburtsdatum"},
       {"Geburtsdatum", "Date of birth", "Date de naissance", "Data di nascita"}},
      {{"birthdatetext", "geburtsdatumtext"},
       {"Geburtsdatum (Text)", "Date of birth (text)", "Date de naissance (texte)",
        "Data di nascita (testo)"}},
      {{"adrline1", "addressline1", "adresse", "address"},
       {"Adresszeile 1", "Address line 1", "Adresse ligne 1", "Indirizzo riga 1"}},
      {{"adrline2", "addressline2", "adresse2"},
       {"Adresszeile 2", "Address line 2", "Adresse ligne 2", "Indirizzo riga 2"}},
      {{"street", "strasse"}, {"Strasse", "Street", "Rue", "Via"}},
      {{"housenumber", "hausnummer", "hausnr"}, {"Hausnummer", "House number", "Numéro", "Numero civico"}},
      {{"zip", "plz", "postcode", "postalcode", "postleitzahl"}, {"PLZ", "Postal code", "NPA", "CAP"}},
      {{"place", "ort", "city"}, {"Ort", "City", "Localité", "Località"}},
      {{"country", "land"}, {"Land", "Country", "Pays", "Paese"}},
      {{"gender", "geschlecht"}, {"Geschlecht", "Gender", "Sexe", "Sesso"}},
      {{"state", "stateid", "status"}, {"Status", "Status", "Statut", "Stato"}},
      {{"salutation", "anrede"}, {"Anrede", "Salutation", "Formule d’appel", "Appellativo"}},
      {{"title", "titel"}, {"Titel", "Title", "Titre", "Titolo"}},
      {{"phone", "telefon", "tel"}, {"Telefon", "Phone", "Téléphone", "Telefono"}},
      {{"mobile", "handy", "mobil"}, {"Mobil", "Mobile", "Mobile", "Cellulare"}},
      {{"email", "mail", "epost"}, {"E-Mail", "Email", "E-mail", "E-mail"}},
      {{"note", "bemerkung", "notiz"}, {"Bemerkung", "Note", "Remarque", "Osservazione"}},
      {{"maritalstatus", "zivilstand"}, {"Zivilstand", "Marital status", "État civil", "Stato civile"}},
      {{"denomination", "konfession"}, {"Konfession", "Denomination", "Confession", "Confessione"}},
      {{"nationality", "nationalitaet", "staatsangehoerigkeit"},
       {"Nationalität", "Nationality", "Nationalité", "Nazionalità"}},
      {{"profession", "beruf"}, {"Beruf", "Profession", "Profession", "Professione"}},
      {{"language", "sprache"}, {"Sprache", "Language", "Langue", "Lingua"}},
      {{"deathdate", "todesdatum", "sterbedatum"},
       {"Todesdatum", "Date of death", "Date de décès", "Data di morte"}},
      {{"baptismdate", "taufdatum"}, {"Taufdatum", "Baptism date", "Date de baptême", "Data di battesimo"}},
      {{"entrydate", "eintrittsdatum"}, {"Eintrittsdatum", "Entry date", "Date d’entrée", "Data di entrata"}},
      {{"exitdate", "austrittsdatum"}, {"Austrittsdatum", "Exit date", "Date de sortie", "Data di uscita"}},
  };
  return kRows;
}

// Built once on first call, it holds pointers into the static rows, which stay at fixed addresses
// because that vector is never changed. A key listed in two rows would map to the later one, since
// insert replaces.
const QHash<QString, const LabelRow*>& rowsByKey() {
  static const QHash<QString, const LabelRow*> kIndex = [] {
    QHash<QString, const LabelRow*> index;
    for (const LabelRow& row : labelRows()) {
      for (const QString& key : row.keys) index.insert(key, &row);
    }
    return index;
  }();
  return kIndex;
}

}  // namespace

QString FieldLabelLocalizer::normalizeKey(const QString& fieldKey) {
  QString key = fieldKey.trimmed().toLower();
  // Lower case comes first so that "Ä" is spelled out as well: "Staatsangehörigkeit" gives
  // "staatsangehoerigkeit", a key of the nationality row.
  key.replace(QStringLiteral("ä"), QStringLiteral("ae"))
      .replace(QStringLiteral("ö"), QStringLiteral("oe"))
      .replace(QStringLiteral("ü"), QStringLiteral("ue"))
      .replace(QStringLiteral("ß"), QStringLiteral("ss"));
  QString result;
  result.reserve(key.size());
  // Everything else is dropped, including blanks, dashes, underscores and accented letters:
  // "bw_vorname" gives "bwvorname".
  for (const QChar c : key) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      result.append(c);
    }
  }
  return result;
}

QString FieldLabelLocalizer::resolve(const AppLocalizations& l10n, const QString& fieldKey,
                                     const QString& fallback) {
  const QString key = normalizeKey(fieldKey);
  // A key of only punctuation or blanks normalises to nothing and is not looked up.
  if (key.isEmpty()) return fallback;
  const LabelRow* row = rowsByKey().value(key);
  if (!row) return fallback;
  const auto& t = row->texts;
  return localizedText(l10n, t[0], t[1], t[2], t[3]);
}

QString FieldLabelLocalizer::resolveField(const AppLocalizations& l10n, const QString& fieldSys,
                                          const QString& fieldLabel) {
  const QString key = normalizeKey(fieldSys);
  // Example: the system name "bw_vorname" normalises to "bwvorname", which no row lists, so the
  // label "Vorname" is tried as a key and, in an English table, gives "First name". A label that
  // matches no row is returned unchanged.
  if (!key.isEmpty() && rowsByKey().value(key)) return resolve(l10n, fieldSys, fieldLabel);
  return resolve(l10n, fieldLabel, fieldLabel);
}

}  // namespace velmora
