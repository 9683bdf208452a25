#pragma once

#include <QString>

namespace velmora {

class AppLocalizations;

// The events screens' texts in the language of the active table.
namespace events_texts {
QString loadFailed(const AppLocalizations& l10n);
QString addOverlayTitle(const AppLocalizations& l10n);
QString editOverlayTitle(const AppLocalizations& l10n);
QString overlayNameLabel(const AppLocalizations& l10n);
QString deleteOverlayTitle(const AppLocalizations& l10n);
// The question names the overlay in straight double quotes.
QString deleteOverlayMessage(const AppLocalizations& l10n, const QString& overlayName);
QString overlaySaveFailed(const AppLocalizations& l10n);
QString overlayUpdateFailed(const AppLocalizations& l10n);
QString overlayDeleteFailed(const AppLocalizations& l10n);
QString deleteLabel(const AppLocalizations& l10n);
QString cancelLabel(const AppLocalizations& l10n);
// The dropdown's fixed first entry (no overlay).
QString overlayNone(const AppLocalizations& l10n);
QString addOverlayAction(const AppLocalizations& l10n);
QString updateOverlayAction(const AppLocalizations& l10n);
QString overlaySwitchAction(const AppLocalizations& l10n);
QString overlayDropdownAction(const AppLocalizations& l10n);
// The main command bar.
QString newAppointment(const AppLocalizations& l10n);
QString today(const AppLocalizations& l10n);
QString previous(const AppLocalizations& l10n);
QString next(const AppLocalizations& l10n);
QString calendarView(const AppLocalizations& l10n);
}  // namespace events_texts

}  // namespace velmora
