// The tolerant lookups of the person search: contact data read from a household record whose
// field names every tenant chooses itself.
#include <gtest/gtest.h>

#include <functional>

#include "modules/members/person_search/person_search_details_loader.h"
#include "modules/members/person_search/person_search_selection.h"

namespace velmora {
namespace {

// The person the selection is for and their household; the second member has the id 777.
constexpr int64_t kSelectionPerson = 501;
constexpr int64_t kSelectionHousehold = 900;

// One value for the household record: its field's sys name and label, and whether it belongs to
// the household (true) or to the person.
struct SelectionValue {
  QString fieldSys;
  QString fieldLabel;
  QString value;
  bool household = false;
};

// A household with the person and one other member; every value gets a field of its own.
PersonSearchSelection selectionOf(const std::vector<SelectionValue>& values,
                                  const std::vector<TxtModel>& locations = {}, const std::vector<TxtModel>& genders = {},
                                  PersonSummaryModel summary = {kSelectionPerson, QStringLiteral("Anna"),
                                                                QStringLiteral("Muster"), std::nullopt}) {
  // Two membership entries in the household: the other member and the person.
  FamilyModel family;
  family.entries = {{1, kSelectionHousehold, 777, 0}, {2, kSelectionHousehold, kSelectionPerson, 0}};
  std::vector<FieldModel> fields;
  // Field ids start at 11, since the counter is raised before each use. Each value gets a field
  // and a data row with the same id, and the row points at that field.
  int64_t id = 10;
  for (const SelectionValue& v : values) {
    FieldModel field;
    field.id = ++id;
    field.fieldSys = v.fieldSys;
    field.fieldLabel = v.fieldLabel;
    fields.push_back(field);
    // A value marked as the household's belongs to the household id; any other value belongs to
    // the person.
    family.datas.push_back({id, v.household ? kSelectionHousehold : kSelectionPerson, v.household, id, v.value});
  }
  // The other member's values never leak into the person's.
  family.datas.push_back({99, 777, false, 11, QStringLiteral("fremd")});
  return PersonSearchSelection::fromSummary(family, fields, locations, summary, genders);
}

// A code-table entry: id, display name, and optionally a sys key and a postal code.
TxtModel selectionTxt(int64_t id, QString name, std::optional<QString> sys = std::nullopt,
                      std::optional<QString> plz2 = std::nullopt) {
  TxtModel txt;
  txt.id = id;
  txt.txtName = std::move(name);
  txt.txtSys = std::move(sys);
  txt.txtPlz2 = std::move(plz2);
  return txt;
}

// A field definition; searchKey fills its search-key label, which locationKindsFor also reads.
FieldModel selectionField(int64_t id, QString sys, QString label, QString searchKey = {}) {
  FieldModel field;
  field.id = id;
  field.fieldSys = std::move(sys);
  field.fieldLabel = std::move(label);
  field.fieldSearchkeyLabel = std::move(searchKey);
  return field;
}

using SelectionGetter = std::function<QString(const PersonSearchSelection&)>;

TEST(PersonSearchSelection, GettersFindTheTenantsFieldsByTheirNames) {
  // Entry 20 has a sys key and a separate postal code; entry 21 has only a name that already holds
  // postal code and town.
  const std::vector<TxtModel> places = {selectionTxt(20, "Zürich", "zuerich", "8002"), selectionTxt(21, "3000 Bern")};
  // The gender entries' sys keys, "m" and "w", decide the salutation.
  const std::vector<TxtModel> genders = {selectionTxt(1, "Männlich", "m"), selectionTxt(2, "Weiblich", "w")};
  struct Case {
    const char* what;
    std::vector<SelectionValue> values;
    SelectionGetter getter;
    QString expected;
  };
  const auto phone = [](const PersonSearchSelection& s) { return s.phone(); };
  const auto mobile = [](const PersonSearchSelection& s) { return s.mobile(); };
  const auto zipCity = [](const PersonSearchSelection& s) { return s.postalCodeAndCity(); };
  const auto city = [](const PersonSearchSelection& s) { return s.city(); };
  const auto zip = [](const PersonSearchSelection& s) { return s.postalCode(); };
  const auto salutation = [](const PersonSearchSelection& s) { return s.salutation(); };
  const auto street = [](const PersonSearchSelection& s) { return s.street(); };
  const auto email = [](const PersonSearchSelection& s) { return s.email(); };
  // Both keys contain "tel", so phone and mobile have to be told apart: phone takes the key that
  // matches exactly, and mobile takes the one containing "mobil".
  const std::vector<SelectionValue> phones = {{"bw_tel_mobil", "Telefon Mobil", "079 111 22 33"},
                                              {"bw_tel", "Telefon", "044 555 66 77"}};
  // Worked lookups: location value "20" finds entry 20 and gives its postal code and name, "8002
  // Zürich"; "21" gives the name alone; "55" matches no entry and gives "". Gender value "2" finds
  // the entry with sys "w", giving "Frau"; a salutation of "4" looks like a code-table id, so it
  // is skipped and gender 1 gives "Herr".
  const Case cases[] = {
      {"phone takes the exact key", phones, phone, "044 555 66 77"},
      {"mobile finds the key containing mobil", phones, mobile, "079 111 22 33"},
      {"phone never takes a mobile number", {{"bw_tel_mobil", "Telefon Mobil", "079 111 22 33"}}, phone, ""},
      {"postal code and town as written", {{"bw_ort", "PLZ/Ort", "8400 Winterthur"}}, zipCity, "8400 Winterthur"},
      {"a location id: postal code of the entry and its town", {{"bw_place", "Ort", "20"}}, zipCity, "8002 Zürich"},
      {"a location id whose name holds both", {{"bw_place", "Ort", "21"}}, zipCity, "3000 Bern"},
      {"an unknown location id gives no town", {{"bw_place", "Ort", "55"}}, zipCity, ""},
      {"a postal code without a town", {{"bw_plz", "PLZ", "8001"}}, zipCity, ""},
      {"the postal code alone", {{"bw_plz", "PLZ", "8001"}}, zip, "8001"},
      {"postal code and town from separate fields", {{"bw_plz", "PLZ", "8001"}, {"bw_wohnort", "Wohnort", "Zürich"}},
       zipCity, "8001 Zürich"},
      {"the town from the location line", {{"bw_ort", "PLZ/Ort", "8400 Winterthur"}}, city, "Winterthur"},
      {"a gender entry with w gives Frau", {{"bw_geschlecht", "Geschlecht", "2"}}, salutation, "Frau"},
      {"a salutation that is a code-table id is ignored",
       {{"bw_anrede", "Anrede", "4"}, {"bw_geschlecht", "Geschlecht", "1"}}, salutation, "Herr"},
      {"a written salutation wins", {{"bw_anrede", "Anrede", "Dr."}, {"bw_geschlecht", "Geschlecht", "1"}}, salutation,
       "Dr."},
      {"female is Frau, not Herr", {{"bw_gender", "Gender", "female"}}, salutation, "Frau"},
      {"the household's street when the person has none",
       {{"hh_strasse", "Strasse", "Bahnhofstrasse 1", true}}, street, "Bahnhofstrasse 1"},
      {"the person's value before the household's",
       {{"hh_strasse", "Strasse", "Bahnhofstrasse 1", true}, {"bw_strasse", "Strasse", "Seeweg 4"}}, street,
       "Seeweg 4"},
      {"e-mail spelt with a hyphen and umlauts in other fields", {{"bw_email", "E-Mail Adresse", " anna@example.org "}},
       email, "anna@example.org"},
      {"blank values are no values", {{"bw_tel", "Telefon", "   "}, {"bw_tel_privat", "Telefon privat", "044 1"}},
       phone, "044 1"},
  };
  // A fresh selection for each case, with the same location and gender tables.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.getter(selectionOf(c.values, places, genders)), c.expected);
  }
}

TEST(PersonSearchSelection, NamesComeFromTheSummaryFirst) {
  const auto selection = selectionOf({{"bw_vorname", "Vorname", "Johanna"}, {"bw_name", "Name", "Beispiel"}});
  // The summary's names win even though the record holds other names.
  EXPECT_EQ(selection.displayName(), QStringLiteral("Anna Muster"));
  // First name empty and last name only spaces, so both names come from the record's fields; blank
  // counts as missing.
  const auto unnamed = selectionOf({{"bw_vorname", "Vorname", "Johanna"}, {"bw_name", "Name", "Beispiel"}}, {}, {},
                                   {kSelectionPerson, QString(), QStringLiteral("  "), std::nullopt});
  EXPECT_EQ(unnamed.firstName(), QStringLiteral("Johanna"));
  EXPECT_EQ(unnamed.lastName(), QStringLiteral("Beispiel"));
  EXPECT_EQ(unnamed.displayName(), QStringLiteral("Johanna Beispiel"));
}

TEST(PersonSearchSelection, WithoutFamilyOrFieldsOnlyTheSummaryIsKnown) {
  const PersonSummaryModel summary{kSelectionPerson, QStringLiteral("Anna"), QStringLiteral("Muster"), std::nullopt};
  // Without a family record, no values and no gender map are built, even though a field and a
  // gender table are passed.
  const auto none = PersonSearchSelection::fromSummary(std::nullopt, {selectionField(1, "bw_tel", "Telefon")}, {}, summary,
                                                       {selectionTxt(1, "Männlich", "m")});
  EXPECT_TRUE(none.personValues().empty());
  EXPECT_TRUE(none.gendersById().empty());
  EXPECT_EQ(none.displayName(), QStringLiteral("Anna Muster"));
  EXPECT_EQ(none.phone(), QString());
  // With no gender data, the salutation is empty rather than a default.
  EXPECT_EQ(none.salutation(), QString());
}

TEST(PersonSearchSelection, LookupsPreferExactThenPrefixThenContainedKeys) {
  // Three kinds of match for "telefon": a key that contains it, one that starts with it, and an
  // exact key given twice.
  const auto selection = selectionOf({{"kontakt_telefon_geschaeft", "", "1"},
                                      {"telefonnummer", "", "2"},
                                      {"telefon", "", "3"},
                                      {"telefon", "Telefon", "4"}});  // a second value of a key is ignored
  // The exact key wins, and its first value counts: "3", not "4".
  EXPECT_EQ(selection.personValue(QStringLiteral("Telefon")), QStringLiteral("3"));
  // No key equals "telefonn", so the key that starts with it gives "2".
  EXPECT_EQ(selection.personValue(QStringLiteral("telefonn")), QStringLiteral("2"));
  // Only found inside a longer key, which gives "1".
  EXPECT_EQ(selection.personValue(QStringLiteral("geschaeft")), QStringLiteral("1"));
  // With the extra argument "nummer", the only key starting with "telefonn" is not taken, and the
  // lookup gives nothing rather than falling back.
  EXPECT_EQ(selection.personValue(QStringLiteral("telefonn"), {QStringLiteral("nummer")}), QString());
  // A blank name matches no field.
  EXPECT_EQ(selection.personValue(QStringLiteral("  ")), QString());
}

TEST(PersonSearchSelection, FieldKeysAreNormalised) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Trimmed and lowercased; hyphens, slashes, dots and spaces are dropped. ß becomes ss, the
  // umlauts become ae, oe and ue, and accented letters lose their accents.
  const Case cases[] = {{" E-Mail ", "email"},      {"PLZ/Ort", "plzort"},       {"Straße Nr.", "strassenr"},
                        {"Größe", "groesse"},       {"Télé-phone", "telephone"}, {"Adresse à Zürich", "adresseazuerich"},
                        {"Männlich", "maennlich"}};
  for (const Case& c : cases) EXPECT_EQ(PersonSearchSelection::normalizeFieldKey(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(PersonSearchDetailsLoader, ReadsTheLocationTablesNamedByPlaceFields) {
  // Only fields 2, 3, 6 and 7 count as location fields. Field 3 gives both its search-key label
  // and its sys name, field 5 has no sys name and is left out despite its "Ort" label, and field
  // 6's spaces are trimmed.
  const std::vector<FieldModel> fields = {
      selectionField(1, "bw_name", "Name"),     selectionField(2, "bw_ort", "Ort"),
      selectionField(3, "adr_zeile", "Adresszeile 2", "adrline2"), selectionField(4, "bw_tel", "Telefon"),
      selectionField(5, "", "Ort ohne Namen"), selectionField(6, " plz_kreis ", "Kreis"),
      selectionField(7, "place", "Ort"),
  };
  // The expected list is not in the fields' order; it is compared in exactly this order.
  EXPECT_EQ(PersonSearchDetailsLoader::locationKindsFor(fields),
            (QStringList{"place", "adrline2", "bw_ort", "adr_zeile", "plz_kreis"}));
}

}  // namespace
}  // namespace velmora
