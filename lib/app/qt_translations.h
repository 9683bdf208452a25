#pragma once

#include <QLocale>
#include <QString>

namespace velmora {

// Qt's own texts — the file dialogs ("Save As", "Choose"), the standard buttons, the context menu
// of a text field — in the language of the interface: German, French and Italian come from Qt's
// translations ("qtbase_<language>.qm" in Qt's translations folder); English is Qt's own.
class QtTranslations {
 public:
  // Loads the translation of `locale`'s language in place of the one before (none for English).
  // Nothing happens while the language stays the same.
  static void follow(const QLocale& locale);
  // The language whose translation is installed ("de", "fr", "it"), empty for none.
  static QString installedLanguage();
};

}  // namespace velmora
