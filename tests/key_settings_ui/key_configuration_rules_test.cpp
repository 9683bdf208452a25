// What the key-set catalogue lists and counts, as tables of key sets in and titles out.
#include <gtest/gtest.h>

#include "modules/key_management/presentation/settings/key_configuration_rules.h"

namespace velmora::test {
namespace {

// Sets only the number, active flag, hook, description and remark; every other field keeps its
// default.
KeyModel keySet(const char* number, int activ, int hook = 0, const char* description = "",
                const char* remark = "") {
  KeyModel key;
  key.schluesselNummer = QString::fromUtf8(number);
  key.schluesselActiv = activ;
  key.schluesselHaken = hook;
  key.schluesselBeschreibung = QString::fromUtf8(description);
  key.schluesselBemerkung = QString::fromUtf8(remark);
  return key;
}

// Numbers in list order, so the comparison checks the order as well as the content.
QStringList numbers(const QList<KeyModel>& keys) {
  QStringList out;
  for (const KeyModel& key : keys) out << key.schluesselNummer;
  return out;
}

TEST(KeyConfigurationRules, TheViewModeAndTheQueryPickTheKeySetsSortedByNumber) {
  // C-3 has an active flag of 2, so it counts as inactive like A-9.
  const std::vector<KeyModel> keys = {
      keySet("b-2", 1, 12, "Saal"), keySet("A-10", 1, 0, "", "Tresor 12"), keySet("A-9", 0, 3, "Keller"),
      keySet("Z-1", 1, 0, "Turm"),  keySet("C-3", 2, 0, "Zweiter Zugang"),  // any value but 1 is inactive
  };
  struct Case {
    const char* name;
    ActiveDataViewMode mode;
    QString searchText;
    QStringList expected;
  };
  // "12" finds b-2 by its hook and A-10 by its remark. "0" finds A-10 by its number and hook, and
  // C-3 and Z-1 by their hook of 0. "b-2" sorts after "Z-1" because characters compare upper case
  // first.
  const Case cases[] = {
      {"active only, plain text order (upper case first)",
       ActiveDataViewMode::activeOnly,
       "",
       {"A-10", "Z-1", "b-2"}},
      {"all data", ActiveDataViewMode::allData, "", {"A-10", "A-9", "C-3", "Z-1", "b-2"}},
      {"a hook number and a remark both match", ActiveDataViewMode::activeOnly, "12", {"A-10", "b-2"}},
      {"the description, in any case, trimmed", ActiveDataViewMode::allData, "  KELLER ", {"A-9"}},
      {"the query applies after the view mode", ActiveDataViewMode::activeOnly, "keller", {}},
      {"a hook number of 0 is text too", ActiveDataViewMode::allData, "0", {"A-10", "C-3", "Z-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(numbers(visibleKeyConfigurations(keys, c.mode, keyConfigurationQuery(c.searchText))),
              c.expected);
  }
  // Total 5, active 3 (b-2, A-10, Z-1), inactive 2 (A-9 with 0, C-3 with 2); an empty list gives
  // zeros.
  EXPECT_EQ(KeyConfigurationStats::of(keys), (KeyConfigurationStats{5, 3, 2}));
  EXPECT_EQ(KeyConfigurationStats::of({}), (KeyConfigurationStats{0, 0, 0}));
}

}  // namespace
}  // namespace velmora::test
