#pragma once

#include <QString>

#include "core/utils/localized_text.h"

namespace velmora {

// A text of the work-time screens in the table's language, written inline in four languages.
inline QString worktimeText(const AppLocalizations& l10n, const char* de, const char* en, const char* fr,
                            const char* it) {
  return localizedText(l10n, QString::fromUtf8(de), QString::fromUtf8(en), QString::fromUtf8(fr),
                       QString::fromUtf8(it));
}

}  // namespace velmora
