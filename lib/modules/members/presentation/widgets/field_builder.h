#pragma once

#include <map>
#include <vector>

#include <QString>

#include "core/models/txt_model.h"
#include "core/utils/localized_text.h"
#include "modules/members/models/resolved_view_field_model.h"

class QWidget;

namespace velmora {

class AppLocalizations;

// The code tables of the combo fields, by the field's system name.
using MemberTxtMap = std::map<QString, std::vector<TxtModel>>;

// Renders one configured field as a read-only input with its label inside: text, a date in the
// language's numeric date, or a disabled selection of its code table. Values are shown as plain text.
class FieldBuilder {
 public:
  static QWidget* build(const ResolvedViewFieldModel& field, const QString& value, const MemberTxtMap& txtMap,
                        const AppLocalizations& l10n, QWidget* parent = nullptr);

  // The label of a field in the current language ("" hides it).
  static QString label(const FieldModel& field, const AppLocalizations& l10n);
  // A date value in the language's numeric date (as the lists show it, "dd.MM.yyyy" in German); a
  // value that does not read as a date comes back as it is.
  static QString formatDate(const QString& value, AppLanguage language);
};

}  // namespace velmora
