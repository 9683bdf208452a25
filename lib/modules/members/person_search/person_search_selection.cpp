/*
 * Turns a household record into the contact details of one person. The field values of the person
 * and of their household are gathered into lists of normalized keys and values. Each accessor
 * looks a concept up under several candidate names, first in the person's values and then in the
 * household's. Numeric values are taken as code-table ids and turned into text through the gender
 * or location entries. PersonLocationText splits location text into postal code and town using a
 * four- or five-digit pattern.
 */
#include "modules/members/person_search/person_search_selection.h"

#include <QRegularExpression>

#include <set>

namespace velmora {

namespace {

// Text of whitespace only counts as blank.
bool selectionIsBlank(const QString& text) { return text.trimmed().isEmpty(); }

// True only when the text parses as a 64-bit integer: "12" does, "12a" does not.
bool selectionIsInteger(const QString& text) {
  bool ok = false;
  text.toLongLong(&ok);
  return ok;
}

const QRegularExpression& selectionPostalCodePattern() {
  // A whole-word run of four or five digits, such as "8001" in "8001 Zürich"; "123456" does not
  // match.
  static const QRegularExpression pattern(QStringLiteral("\\b\\d{4,5}\\b"));
  return pattern;
}

QString selectionFirstNonBlank(std::initializer_list<QString> texts) {
  for (const QString& text : texts)
    if (!selectionIsBlank(text)) return text;
  return QString();
}

QString selectionLookupIn(const PersonFieldValues& values, const QString& key, const QStringList& excluded) {
  // Three passes, from strict to loose: an exact key, then a key that starts with the wanted one,
  // then a key that contains it.
  const QString wanted = PersonSearchSelection::normalizeFieldKey(key);
  if (wanted.isEmpty()) return QString();
  // The exact pass does not apply the excluded names.
  for (const auto& [k, v] : values)
    if (k == wanted && !selectionIsBlank(v)) return v.trimmed();

  // The excluded names are normalized the same way and filter only the two looser passes.
  QStringList skip;
  for (const QString& e : excluded) {
    const QString normalized = PersonSearchSelection::normalizeFieldKey(e);
    if (!normalized.isEmpty()) skip << normalized;
  }
  const auto usable = [&](const QString& k, const QString& v) {
    if (selectionIsBlank(v)) return false;
    for (const QString& s : skip)
      if (k.contains(s)) return false;
    return true;
  };
  // With wanted "tel" and excluded "mobil", the key "telefonmobil" starts with "tel" but contains
  // "mobil", so it is skipped.
  for (const auto& [k, v] : values)
    if (k.startsWith(wanted) && usable(k, v)) return v.trimmed();
  for (const auto& [k, v] : values)
    if (k.contains(wanted) && usable(k, v)) return v.trimmed();
  return QString();
}

// The values of one owner, under every name of their field; the first value of a key wins.
PersonFieldValues selectionBuildValues(const std::vector<DataModel>& datas, const std::map<int64_t, const FieldModel*>& fields,
                              bool isHousehold, std::optional<int64_t> keyId) {
  PersonFieldValues out;
  // Without a key id, as for a person in no household entry of the family, there are no values.
  if (!keyId) return out;
  std::set<QString> taken;
  for (const DataModel& data : datas) {
    // Only the data of this owner count: person or household, with the given key id.
    if (data.isHh != isHousehold || data.keyId != *keyId) continue;
    const auto field = fields.find(data.fieldId);
    if (field == fields.end()) continue;
    const QString value = data.value.trimmed();
    if (value.isEmpty()) continue;
    // The value is stored under each of the field's three names, so a lookup may use any of them.
    for (const QString& name : {field->second->fieldSys, field->second->fieldLabel, field->second->fieldSearchkeyLabel}) {
      const QString key = PersonSearchSelection::normalizeFieldKey(name);
      // A key already taken by an earlier data row or name keeps its first value.
      if (key.isEmpty() || taken.count(key)) continue;
      taken.insert(key);
      out.emplace_back(key, value);
    }
  }
  return out;
}

std::map<int64_t, TxtModel> selectionById(const std::vector<TxtModel>& entries) {
  std::map<int64_t, TxtModel> out;
  // A later entry with the same id replaces the earlier one.
  for (const TxtModel& entry : entries) out.insert_or_assign(entry.id, entry);
  return out;
}

}  // namespace

PersonSearchSelection::PersonSearchSelection(PersonSummaryModel summary, PersonFieldValues personValues,
                                             PersonFieldValues householdValues,
                                             std::map<int64_t, TxtModel> gendersById,
                                             std::map<int64_t, TxtModel> locationsById)
    : summary_(std::move(summary)),
      personValues_(std::move(personValues)),
      householdValues_(std::move(householdValues)),
      gendersById_(std::move(gendersById)),
      locationsById_(std::move(locationsById)) {}

PersonSearchSelection PersonSearchSelection::fromSummary(const std::optional<FamilyModel>& family,
                                                         const std::vector<FieldModel>& fields,
                                                         const std::vector<TxtModel>& locations,
                                                         PersonSummaryModel summary,
                                                         const std::vector<TxtModel>& genders) {
  // Without a family or fields only the summary is known, and every looked-up value is empty.
  if (!family || fields.empty()) return PersonSearchSelection(std::move(summary), {}, {}, {}, {});
  std::map<int64_t, const FieldModel*> fieldsById;
  // The map holds pointers into fields and is used only during this call.
  for (const FieldModel& field : fields) fieldsById.emplace(field.id, &field);

  std::optional<int64_t> householdKey;
  // The first entry naming the person gives the household whose values are read.
  for (const HouseholdMemberModel& entry : family->entries) {
    if (entry.keyIdBw == summary.bwId) {
      householdKey = entry.keyIdHh;
      break;
    }
  }
  PersonFieldValues personValues = selectionBuildValues(family->datas, fieldsById, false, summary.bwId);
  PersonFieldValues householdValues = selectionBuildValues(family->datas, fieldsById, true, householdKey);
  return PersonSearchSelection(std::move(summary), std::move(personValues), std::move(householdValues), selectionById(genders),
                               selectionById(locations));
}

QString PersonSearchSelection::normalizeFieldKey(const QString& key) {
  // "Straße Nr." becomes "strasse nr." and then, after the filter, "strassenr".
  QString text = key.trimmed().toLower();
  text.replace(QStringLiteral("ä"), QStringLiteral("ae"))
      .replace(QStringLiteral("ö"), QStringLiteral("oe"))
      .replace(QStringLiteral("ü"), QStringLiteral("ue"))
      .replace(QStringLiteral("é"), QStringLiteral("e"))
      .replace(QStringLiteral("è"), QStringLiteral("e"))
      .replace(QStringLiteral("à"), QStringLiteral("a"))
      .replace(QStringLiteral("ß"), QStringLiteral("ss"));
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      out.append(c);
  return out;
}

QString PersonSearchSelection::personValue(const QString& key, const QStringList& excluded) const {
  return selectionLookupIn(personValues_, key, excluded);
}

QString PersonSearchSelection::householdValue(const QString& key, const QStringList& excluded) const {
  return selectionLookupIn(householdValues_, key, excluded);
}

QString PersonSearchSelection::value(const QString& key) const {
  // The person's own value wins, and the household's is the fallback.
  const QString own = personValue(key);
  return own.isEmpty() ? householdValue(key) : own;
}

QString PersonSearchSelection::valueAny(const QStringList& keys, const QStringList& excluded) const {
  for (const QString& key : keys) {
    // For each key, the person is tried before the household; the first key with any value wins,
    // so the key order sets the priority.
    QString found = personValue(key, excluded);
    if (found.isEmpty()) found = householdValue(key, excluded);
    if (!found.isEmpty()) return found;
  }
  return QString();
}

QString PersonSearchSelection::firstName() const {
  // The summary's name wins over any field value.
  if (!selectionIsBlank(summary_.firstName)) return summary_.firstName;
  return valueAny({QStringLiteral("firstname"), QStringLiteral("vorname")});
}

QString PersonSearchSelection::lastName() const {
  if (!selectionIsBlank(summary_.lastName)) return summary_.lastName;
  return valueAny({QStringLiteral("lastname"), QStringLiteral("nachname"), QStringLiteral("name")});
}

QString PersonSearchSelection::displayName() const {
  QStringList parts;
  for (const QString& part : {firstName(), lastName()})
    if (!part.isEmpty()) parts << part;
  return parts.join(QLatin1Char(' '));
}

QString PersonSearchSelection::salutation() const {
  const QString stored = valueAny({QStringLiteral("anrede"), QStringLiteral("salutation"), QStringLiteral("title"),
                                   QStringLiteral("titel")});
  // A number is a code-table id, not a salutation.
  if (!stored.isEmpty() && !selectionIsInteger(stored)) return stored;
  // Otherwise the salutation comes from the gender: "weiblich" gives "Frau".
  return salutationFromGender(gender());
}

QString PersonSearchSelection::gender() const {
  const QString raw = valueAny({QStringLiteral("gender"), QStringLiteral("geschlecht"), QStringLiteral("sex"),
                                QStringLiteral("genderid"), QStringLiteral("geschlechtid")});
  bool ok = false;
  // A numeric gender is an id in the gender table; text or an unknown id is returned raw.
  const qlonglong id = raw.toLongLong(&ok);
  if (!ok) return raw;
  const auto entry = gendersById_.find(id);
  if (entry == gendersById_.end()) return raw;
  const TxtModel& txt = entry->second;
  // The entry's system text is preferred, then its name, then its short term.
  const QString text = selectionFirstNonBlank({txt.txtSys.value_or(QString()), txt.txtName, txt.txtShortTerm.value_or(QString())});
  return text.isEmpty() ? raw : text;
}

QString PersonSearchSelection::salutationFromGender(const QString& gender) {
  // Normalized first, so "Männlich" becomes "maennlich".
  const QString g = normalizeFieldKey(gender);
  if (g.isEmpty()) return QString();
  // Female is tested before male because "female" contains "male".
  if (g == QLatin1String("w") || g == QLatin1String("f") || g.contains(QLatin1String("weib")) ||
      g.contains(QLatin1String("frau")) || g.contains(QLatin1String("female")))
    return QStringLiteral("Frau");
  if (g == QLatin1String("m") || g.contains(QLatin1String("maenn")) || g.contains(QLatin1String("mann")) ||
      g.contains(QLatin1String("herr")) || g.contains(QLatin1String("male")))
    return QStringLiteral("Herr");
  return QString();
}

QString PersonSearchSelection::email() const {
  return valueAny({QStringLiteral("email"), QStringLiteral("e-mail"), QStringLiteral("mail"),
                   QStringLiteral("emailadresse"), QStringLiteral("mailadresse"), QStringLiteral("emailprivat"),
                   QStringLiteral("privatemail")});
}

QString PersonSearchSelection::mobile() const {
  return valueAny({QStringLiteral("mobil"), QStringLiteral("mobile"), QStringLiteral("handy"),
                   QStringLiteral("cellphone"), QStringLiteral("mobilephone"), QStringLiteral("mobiltelefon"),
                   QStringLiteral("telefonmobil")});
}

QString PersonSearchSelection::phone() const {
  // Mobile names are excluded, so a key such as "telefonmobil" is not taken for the landline by
  // the looser passes.
  return valueAny({QStringLiteral("telefon"), QStringLiteral("tel"), QStringLiteral("phone"),
                   QStringLiteral("telephone"), QStringLiteral("festnetz"), QStringLiteral("phonehome"),
                   QStringLiteral("privattelefon"), QStringLiteral("telefonprivat")},
                  {QStringLiteral("mobil"), QStringLiteral("mobile"), QStringLiteral("handy"),
                   QStringLiteral("cellphone")});
}

QString PersonSearchSelection::street() const {
  return valueAny({QStringLiteral("street"), QStringLiteral("adrline1"), QStringLiteral("strasse"),
                   QStringLiteral("adresse"), QStringLiteral("address"), QStringLiteral("addressline1"),
                   QStringLiteral("street1"), QStringLiteral("strassenummer"), QStringLiteral("strassehausnummer")});
}

QString PersonSearchSelection::locationLine() const {
  // "plz/ort" and "plz ort" normalize to "plzort", so those three candidates look up the same key.
  return resolveLocationText(valueAny({QStringLiteral("adrline2"), QStringLiteral("place"), QStringLiteral("plzort"),
                                       QStringLiteral("plz/ort"), QStringLiteral("plz ort"), QStringLiteral("ort"),
                                       QStringLiteral("city"), QStringLiteral("wohnort")}));
}

QString PersonSearchSelection::combinedPostalCodeAndCity() const {
  return resolveLocationText(valueAny({QStringLiteral("plzort"), QStringLiteral("plz/ort"), QStringLiteral("plz ort"),
                                       QStringLiteral("zipplace"), QStringLiteral("postalcodecity"),
                                       QStringLiteral("zipcity"), QStringLiteral("postleitzahlort")}));
}

QString PersonSearchSelection::postalCode() const {
  // Three sources in order: the location line, the combined field, then a separate postal-code
  // field.
  if (const QString code = PersonLocationText::postalCodeOf(locationLine(), false); !code.isEmpty()) return code;
  if (const QString code = PersonLocationText::postalCodeOf(combinedPostalCodeAndCity(), false); !code.isEmpty())
    return code;
  // Only this last source has the fallback on, so a postal-code field without a four- or
  // five-digit run, such as "123", is returned trimmed as it is.
  return PersonLocationText::postalCodeOf(
      valueAny({QStringLiteral("plz"), QStringLiteral("zip"), QStringLiteral("zipcode"), QStringLiteral("postalcode"),
                QStringLiteral("postal_code"), QStringLiteral("postleitzahl")},
               {QStringLiteral("ort"), QStringLiteral("city"), QStringLiteral("place"), QStringLiteral("plzort")}),
      true);
}

QString PersonSearchSelection::city() const {
  if (const QString town = PersonLocationText::townOf(locationLine()); !town.isEmpty()) return town;
  if (const QString town = PersonLocationText::townOf(combinedPostalCodeAndCity()); !town.isEmpty()) return town;
  return PersonLocationText::townOf(valueAny({QStringLiteral("place"), QStringLiteral("adrline2"),
                                              QStringLiteral("ort"), QStringLiteral("city"),
                                              QStringLiteral("wohnort"), QStringLiteral("addressline2"),
                                              QStringLiteral("gemeinde")},
                                             {QStringLiteral("plz")}));
}

QString PersonSearchSelection::postalCodeAndCity() const {
  const QString line = locationLine();
  // A line that already holds a code and letters is returned whole, such as "8001 Zürich".
  if (PersonLocationText::looksLikePostalCodeAndCity(line)) return line.trimmed();
  const QString combined = combinedPostalCodeAndCity();
  if (PersonLocationText::looksLikePostalCodeAndCity(combined)) return combined.trimmed();
  const QString code = postalCode();
  const QString town = city();
  if (!code.isEmpty() && !town.isEmpty()) return code + QLatin1Char(' ') + town;
  // Without a code only the town is given, and it may be empty.
  return town;
}

QString PersonSearchSelection::resolveLocationText(const QString& value) const {
  if (selectionIsBlank(value)) return QString();
  const QString text = value.trimmed();
  bool ok = false;
  const qlonglong id = text.toLongLong(&ok);
  // Text with a code and a town, or text that is not a number, is returned as it is; only a bare
  // number is taken as a location id.
  if (PersonLocationText::looksLikePostalCodeAndCity(text) || !ok) return text;
  const auto found = locationsById_.find(id);
  // An unknown id is returned as the number itself.
  if (found == locationsById_.end()) return text;
  const TxtModel& entry = found->second;
  const QString texts[] = {entry.txtName, entry.txtShortTerm.value_or(QString()), entry.txtSys.value_or(QString())};
  // First choice: an entry text that already holds a code and a town.
  for (const QString& candidate : texts)
    if (PersonLocationText::looksLikePostalCodeAndCity(candidate)) return candidate.trimmed();

  // Otherwise the code comes from txtPlz2, or else from the first entry text with a four- or
  // five-digit run.
  QString code = entry.txtPlz2.value_or(QString()).trimmed();
  for (const QString& candidate : texts) {
    if (!code.isEmpty()) break;
    code = PersonLocationText::postalCodeOf(candidate, false);
  }
  QString town;
  // The town is the first entry text that, once its leading code is removed, is not digits only.
  for (const QString& candidate : texts) {
    town = PersonLocationText::townOf(candidate);
    if (!town.isEmpty()) break;
  }
  // txtPlz2 "8001" with txtName "Zürich" gives "8001 Zürich".
  if (!code.isEmpty() && !town.isEmpty()) return (code + QLatin1Char(' ') + town).trimmed();
  return town;
}

bool PersonLocationText::looksLikePostalCodeAndCity(const QString& text) {
  // The letters include umlauts, ß and the French accented vowels.
  static const QRegularExpression letter(QStringLiteral("[A-Za-zÄÖÜäöüÉÈÀéèàß]"));
  const QString trimmed = text.trimmed();
  // Needs both a code-shaped number and a letter: "8001 Zürich" passes, while "8001" alone or
  // "Zürich" alone does not.
  return !trimmed.isEmpty() && selectionPostalCodePattern().match(trimmed).hasMatch() && letter.match(trimmed).hasMatch();
}

QString PersonLocationText::postalCodeOf(const QString& text, bool fallback) {
  const QString trimmed = text.trimmed();
  const QRegularExpressionMatch match = selectionPostalCodePattern().match(trimmed);
  if (match.hasMatch()) return match.captured(0);
  // Without a match, the fallback gives the whole trimmed text instead of an empty one.
  return fallback ? trimmed : QString();
}

QString PersonLocationText::townOf(const QString& text) {
  static const QRegularExpression leadingCode(QStringLiteral("^\\d{4,5}\\s*"));
  static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
  QString rest = text.trimmed();
  // Only a code at the start is removed: "8001 Zürich" gives "Zürich", while "Zürich 8001" stays
  // as it is.
  rest.remove(leadingCode);
  rest = rest.trimmed();
  // A leftover of digits only, such as "123", is no town.
  if (digitsOnly.match(rest).hasMatch()) return QString();
  return rest;
}

}  // namespace velmora
