#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace velmora {

// One entry of a code table ("text") of the tenant. The optional fields follow the message's
// field presence: absent when the backend did not send them (0 and "" are real values).
struct TxtModel {
  int64_t id = 0;
  int64_t langId = 0;
  int64_t ident = 0;
  QString txtName;
  std::optional<QString> txtSys;
  std::optional<QString> txtShortTerm;
  std::optional<QString> txtArt;
  std::optional<QString> txtIcon;
  std::optional<int64_t> txtSort;
  std::optional<int64_t> txtCode;
  std::optional<int64_t> txtTenantId;
  std::optional<QString> txtGui;
  std::optional<QString> txtPlz2;
  std::optional<bool> txtDel;

  bool operator==(const TxtModel&) const = default;
};

}  // namespace velmora
