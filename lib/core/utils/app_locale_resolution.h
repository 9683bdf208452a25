#pragma once

#include <QLocale>
#include <QStringList>
#include <optional>

#include "core/generated/app_localizations.h"

namespace velmora {

// The language rule of the interface: the picked locale when there is one; otherwise the first of
// the system's preferred languages (QLocale::uiLanguages order) that has a table (de, en, fr, it,
// by language code); otherwise German.
QLocale resolveAppLocale(const std::optional<QLocale>& picked, const QStringList& preferredLanguages);
// The same with the operating system's preferred languages.
QLocale resolveAppLocale(const std::optional<QLocale>& picked);
// The text table the rule gives.
const AppLocalizations& appLocalizationsFor(const std::optional<QLocale>& picked,
                                            const QStringList& preferredLanguages);

}  // namespace velmora
