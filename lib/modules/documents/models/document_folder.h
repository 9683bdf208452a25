#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/utils/zone_time.h"

namespace velmora {

// A folder of the document store. `parentId` none or 0 marks a root folder; a negative `right`
// means the user has no right on it. The dates are calendar days (00:00 Zurich); none only when
// the server's day number is out of range. Immutable; copy with changes through with....
struct DocumentFolder {
  int64_t id = 0;
  QString name;
  int64_t tenantId = 0;
  std::optional<int64_t> parentId;
  int64_t right = 0;
  QString tenantName;
  std::optional<ZoneTime> createdDate;
  std::optional<int64_t> createdUserId;
  bool deleted = false;
  std::optional<ZoneTime> deletedDate;
  std::optional<int64_t> deletedUserId;
  std::optional<bool> releaseWebIntern;
  std::optional<bool> releaseWebPublic;
  std::optional<bool> description;  // a flag on the wire, whatever its name says
  std::optional<QByteArray> timestamp;
  // The server's day numbers of the dates left none because they are out of range: a folder sent
  // back carries them as they came.
  std::optional<int64_t> createdDaysAsReceived;
  std::optional<int64_t> deletedDaysAsReceived;

  bool operator==(const DocumentFolder&) const = default;

  bool isRoot() const { return !parentId || *parentId == 0; }

  DocumentFolder withName(QString value) const {
    DocumentFolder copy = *this;
    copy.name = std::move(value);
    return copy;
  }
  DocumentFolder withParentId(std::optional<int64_t> value) const {
    DocumentFolder copy = *this;
    copy.parentId = value;
    return copy;
  }
  DocumentFolder withReleaseWebIntern(std::optional<bool> value) const {
    DocumentFolder copy = *this;
    copy.releaseWebIntern = value;
    return copy;
  }
  DocumentFolder withReleaseWebPublic(std::optional<bool> value) const {
    DocumentFolder copy = *this;
    copy.releaseWebPublic = value;
    return copy;
  }
};

}  // namespace velmora
