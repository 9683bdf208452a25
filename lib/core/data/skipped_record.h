#pragma once
// One record of a server's list that the client cannot represent (a time outside the range it
// supports, say) must not cost the user the whole list. Every list mapped from server data maps its
// records through mappedOrSkipped: such a record is logged once, with what identifies it, and left
// out, and the others show.

#include <exception>
#include <optional>
#include <utility>

#include <QString>
#include <QVariantMap>

namespace velmora::repo {

// What the log says of a record that was left out: its source (the mapper), the sentence and
// what identifies the record (its id, the values that could not be represented).
struct SkippedRecordLog {
  QString source;
  QString text;
  QVariantMap data;
};

// Logs the record as left out at warning level, with the mapping's error in its data.
void logSkippedRecord(SkippedRecordLog log, const std::exception& error);

// The mapped record, or none (logged) when the mapping throws. `describe` builds the log of the
// record from the message and is called only for a record that is left out.
template <typename Message, typename Map, typename Describe>
auto mappedOrSkipped(const Message& message, Map&& map, Describe&& describe)
    -> std::optional<decltype(map(message))> {
  try {
    return map(message);
  } catch (const std::exception& error) {
    logSkippedRecord(describe(message), error);
    return std::nullopt;
  }
}

// A map for a list reader (readList and the like, which leave out the records a map gives none
// for): the record mapped by `map`, or none (logged as `describe` says).
template <typename Map, typename Describe>
auto skippingUnrepresentable(Map map, Describe describe) {
  return [map = std::move(map), describe = std::move(describe)](const auto& message) {
    return mappedOrSkipped(message, map, describe);
  };
}

}  // namespace velmora::repo
