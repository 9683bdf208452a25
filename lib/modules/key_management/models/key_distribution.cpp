/*
 * Derives values from distributions: the recipient's display name and how many distributions are
 * open per key set. Both counting functions treat a distribution as open when
 * isActiveDistributionData holds.
 */
#include "modules/key_management/models/key_distribution.h"

#include <QStringList>

namespace velmora {

QString KeyDistribution::empfaengerName() const {
  QStringList parts;
  for (const QString& part : {schluesselausgabeVorname, schluesselausgabeNachname})
    if (!part.trimmed().isEmpty()) parts << part.trimmed();
  // Example: first name " Anna " and a blank last name give "Anna", and two blank parts give an
  // empty string.
  return parts.join(QLatin1Char(' ')).trimmed();
}

int openDistributionCountForKey(const std::vector<KeyDistribution>& distributions, const KeyModel& key) {
  int open = 0;
  for (const KeyDistribution& d : distributions)
    if (d.belongsTo(key) && d.isActiveDistributionData()) ++open;
  return open;
}

std::map<int64_t, KeyDistributionCounts> countsByKeyId(const std::vector<KeyDistribution>& distributions) {
  std::map<int64_t, KeyDistributionCounts> counts;
  const auto add = [&counts](int64_t id, bool open) {
    KeyDistributionCounts& c = counts[id];
    ++c.total;
    if (open) ++c.open;
  };
  for (const KeyDistribution& d : distributions) {
    const bool open = d.isActiveDistributionData();
    add(d.schluesselId, open);
    // Matching ids are counted once. For instance, keyId 5 and schluesselId 5 add total 1 under 5,
    // while 5 and 8 add total 1 under each id.
    if (d.keyId != d.schluesselId) add(d.keyId, open);
  }
  return counts;
}

}  // namespace velmora
