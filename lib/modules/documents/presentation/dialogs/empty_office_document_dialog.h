#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "modules/documents/models/office_document_type.h"

class QWidget;

namespace velmora {

class AppLocalizations;

// The two questions before a blank Office document is created. Both are shown window-modal over
// `context` and answer nothing when dismissed.
//
// The type: "Word", "Excel" or "PowerPoint" under "Dokumenttyp auswählen".
QCoro::Task<std::optional<OfficeDocumentType>> showOfficeDocumentTypeDialog(QWidget* context,
                                                                            const AppLocalizations& l10n);
// The same under another title (a blank template asks for the "Vorlagentyp").
QCoro::Task<std::optional<OfficeDocumentType>> showOfficeDocumentTypeDialog(QWidget* context,
                                                                            const AppLocalizations& l10n,
                                                                            QString title);
// The name, with the type's ending beside the field ("Abbrechen", "Erstellen"): the trimmed text;
// nothing when it is empty or the dialog was cancelled. A second submit is ignored.
QCoro::Task<std::optional<QString>> showEmptyOfficeDocumentNameDialog(QWidget* context,
                                                                      const AppLocalizations& l10n,
                                                                      OfficeDocumentType type);
// The same with another title and field label (a blank template asks for the "Dateiname").
QCoro::Task<std::optional<QString>> showEmptyOfficeDocumentNameDialog(QWidget* context,
                                                                      const AppLocalizations& l10n,
                                                                      OfficeDocumentType type, QString title,
                                                                      QString label);

}  // namespace velmora
