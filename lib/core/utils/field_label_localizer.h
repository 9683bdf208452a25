#pragma once

#include <QString>

#include "core/generated/app_localizations.h"

namespace velmora {

// Labels for the system names of member fields in the current language.
class FieldLabelLocalizer {
 public:
  // The label of the field key in the table's language, or `fallback` when the key (normalised:
  // lower case, umlauts spelled out, only a-z and 0-9 kept) has none.
  static QString resolve(const AppLocalizations& l10n, const QString& fieldKey, const QString& fallback);
  // The label of a field: its system name's label, else (system names often carry a prefix of
  // their table, "bw_vorname") the label of the server's own label text ("Vorname"), else that text.
  static QString resolveField(const AppLocalizations& l10n, const QString& fieldSys,
                              const QString& fieldLabel);
  // "Geburts-Datum" gives "geburtsdatum", "Haus-Nr." gives "hausnr".
  static QString normalizeKey(const QString& fieldKey);
};

}  // namespace velmora
