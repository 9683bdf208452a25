#pragma once

#include <QString>

namespace velmora {

class AppLocalizations;

// The appointment editor's texts in the language of the active table.
namespace appointment_input_texts {
QString loadFailed(const AppLocalizations& l10n);
QString saveFailed(const AppLocalizations& l10n);
QString deleteFailed(const AppLocalizations& l10n);
QString endBeforeStart(const AppLocalizations& l10n);
QString selectRoomWarning(const AppLocalizations& l10n);
QString enterTitleWarning(const AppLocalizations& l10n);
QString availabilityFailed(const AppLocalizations& l10n);
QString reservationWord(const AppLocalizations& l10n);
QString requestWord(const AppLocalizations& l10n);
QString roomOccupiedTitle(const AppLocalizations& l10n);
// The question names the room in the language's own quotation marks.
QString roomOccupiedMessage(const AppLocalizations& l10n, const QString& roomName);
QString backToRoomSelection(const AppLocalizations& l10n);
QString createAnyway(const AppLocalizations& l10n);
// Stands for a room entry that is not found.
QString roomWord(const AppLocalizations& l10n);
QString deleteTitle(const AppLocalizations& l10n);
// The question puts the title between straight double quotation marks.
QString deleteMessage(const AppLocalizations& l10n, const QString& title);
QString deleteLabel(const AppLocalizations& l10n);
QString cancelLabel(const AppLocalizations& l10n);
QString saveLabel(const AppLocalizations& l10n);
QString retryLabel(const AppLocalizations& l10n);
QString closeTooltip(const AppLocalizations& l10n);
QString pageTitle(const AppLocalizations& l10n);
QString appointmentTab(const AppLocalizations& l10n);
QString detailTab(const AppLocalizations& l10n);
QString titleLabel(const AppLocalizations& l10n);
QString titleHint(const AppLocalizations& l10n);
QString roomLabel(const AppLocalizations& l10n);
QString roomPlaceholder(const AppLocalizations& l10n);
QString allDayLabel(const AppLocalizations& l10n);
QString startDateLabel(const AppLocalizations& l10n);
QString startTimeLabel(const AppLocalizations& l10n);
QString endDateLabel(const AppLocalizations& l10n);
QString endTimeLabel(const AppLocalizations& l10n);
QString descriptionLabel(const AppLocalizations& l10n);
QString seriesInformation(const AppLocalizations& l10n);
QString yesLabel(const AppLocalizations& l10n);
QString noLabel(const AppLocalizations& l10n);
QString noWebLink(const AppLocalizations& l10n);
QString linkFailed(const AppLocalizations& l10n);
QString detailNotSupported(const AppLocalizations& l10n);
// The question before a link clicked on the detail page opens in the user's browser.
QString openLinkTitle(const AppLocalizations& l10n);
QString openLinkMessage(const AppLocalizations& l10n, const QString& address);
QString openLinkLabel(const AppLocalizations& l10n);
// The message after a click on a link the detail page does not open anywhere (mail, files,
// another program's scheme).
QString refusedLinkTitle(const AppLocalizations& l10n);
QString refusedLinkMessage(const AppLocalizations& l10n, const QString& address);
QString okLabel(const AppLocalizations& l10n);
}  // namespace appointment_input_texts

}  // namespace velmora
