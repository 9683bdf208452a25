#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "modules/key_management/models/key_model.h"

namespace velmora {

// Keys of one key set handed to one person. The two instants are milliseconds since the Unix
// epoch, 0 when not set.
struct KeyDistribution {
  int64_t schluesselausgabeId = 0;
  int64_t pfarreiId = 0;
  int64_t keyId = 0;
  int64_t schluesselId = 0;
  int schluesselausgabeLaufnummer = 0;
  QString schluesselausgabeElolegic;
  QString schluesselausgabeElostar;
  QString schluesselausgabeFunktion;
  int64_t txtIdBenutzungsart = 0;  // type of use (TXT kind "benutzungsart"), 0 = none
  double schluesselausgabeDepot = 0;
  int64_t schluesselausgabeAusgabe = 0;
  int64_t schluesselausgabeZurueck = 0;  // 0 = not returned
  QString schluesselausgabeBemerkung;
  QString schluesselausgabeAnrede;
  QString schluesselausgabeVorname;
  QString schluesselausgabeNachname;
  QString schluesselausgabeStrasse;
  QString schluesselausgabePlz;
  QString schluesselausgabeOrt;
  QString schluesselausgabeEmail;
  QString schluesselausgabeMobile;
  QString schluesselausgabeTel;
  std::optional<QByteArray> ts;
  int schluesselausgabeDelete = 0;
  QString schluesselausgabeInfo;
  // The two instants as the server sent them, kept only where the instant read from them would
  // not go back as it came (a date held to the ones the client shows, one before 1970): while the
  // instant is unchanged, a save sends the value received.
  std::optional<int64_t> ausgabeAsReceived;
  std::optional<int64_t> zurueckAsReceived;

  // First and last name, blank parts left out.
  QString empfaengerName() const;
  // Open: the keys have not come back.
  bool isActiveDistributionData() const { return schluesselausgabeZurueck == 0; }
  // Whether the distribution belongs to the key set (by either of its two key-set ids).
  bool belongsTo(const KeyModel& key) const {
    return schluesselId == key.schluesselId || keyId == key.schluesselId;
  }
  KeyDistribution withZurueck(int64_t returnedAtMs) const {
    KeyDistribution copy = *this;
    copy.schluesselausgabeZurueck = returnedAtMs;
    return copy;
  }
  bool operator==(const KeyDistribution&) const = default;
};

// How many distributions of a key set there are, and how many of them are open.
struct KeyDistributionCounts {
  int open = 0;
  int total = 0;
  bool operator==(const KeyDistributionCounts&) const = default;
};

// The open distributions of the key set.
int openDistributionCountForKey(const std::vector<KeyDistribution>& distributions, const KeyModel& key);
// Per key-set id: each distribution counts once for each distinct id among its two key-set ids.
std::map<int64_t, KeyDistributionCounts> countsByKeyId(const std::vector<KeyDistribution>& distributions);

}  // namespace velmora
