#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace velmora {

// A key set: one kind of key with a number, a hook and how many physical keys it holds.
struct KeyModel {
  int64_t schluesselId = 0;
  int schluesselHaken = 0;
  QString schluesselNummer;
  QString schluesselBeschreibung;
  int64_t txtIdTyp = 0;  // key category (TXT kind "schluesseltyp"), 0 = none
  int64_t pfarreiId = 0;
  int schluesselActiv = 0;  // 1 = active
  int schluesselAnzahl = 0;
  QString schluesselBemerkung;
  std::optional<QByteArray> ts;  // the version the server sent, returned unchanged
  int schluesselDelete = 0;

  bool isActive() const { return schluesselActiv == 1; }
  KeyModel withActiv(int activ) const {
    KeyModel copy = *this;
    copy.schluesselActiv = activ;
    return copy;
  }
  bool operator==(const KeyModel&) const = default;
};

}  // namespace velmora
