#pragma once

#include <QSet>
#include <QString>
#include <algorithm>

namespace velmora {

// Types of file that the desktop runs instead of showing when it is asked to open them: launchers,
// scripts, executables, installers, shortcuts and their kin on Linux, macOS and Windows. A file of
// such a type is never handed to the desktop's opener, whatever its name says before its last dot;
// it can still be saved where the user chooses.
class RunnableFileTypes {
 public:
  // The endings, lower case and without the dot.
  static const QSet<QString>& endings() {
    static const QSet<QString> kEndings = [] {
      const char* const groups[] = {
          // Linux: launchers, shell and other scripts, self-running images, packages
          "desktop sh bash zsh csh tcsh ksh fish run bin appimage",
          "deb rpm snap flatpak flatpakref flatpakrepo",
          // Programs the desktop may hand to their interpreter
          "py pyc pyw pyz pl rb php lua tcl jar jnlp",
          // macOS: applications, installers, terminal commands, scripts, actions and links
          "app command tool pkg mpkg dmg scpt scptd applescript workflow action terminal",
          "fileloc inetloc webloc",
          // Windows: programs, installers, scripts, shortcuts, control and help files that run code
          "exe com bat cmd msi msp mst msix msixbundle appx appxbundle appref-ms application",
          "ps1 psm1 psd1 ps1xml ps2 ps2xml psc1 psc2 vb vbs vbe js jse ws wsf wsc wsh",
          "scr pif cpl hta chm lnk url website scf reg inf ins isp msc gadget xbap",
          "settingcontent-ms library-ms search-ms dll sys drv ocx",
      };
      QSet<QString> all;
      for (const char* group : groups)
        for (const QString& ending : QString::fromLatin1(group).split(QLatin1Char(' '), Qt::SkipEmptyParts))
          all.insert(ending);
      return all;
    }();
    return kEndings;
  }

  // The ending the desktop goes by: after the last dot of the name without the dots and blanks
  // at its end (which Windows drops), in lower case; empty when the name has none. "Brief.pdf.exe"
  // and "Brief.EXE. " both end in "exe".
  static QString endingOf(const QString& fileName) {
    QString name = fileName;
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace())) name.chop(1);
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) return {};
    return name.mid(dot + 1).trimmed().toLower();
  }

  // Whether the desktop would run the file of that name (a bare name or a path).
  static bool isRunnable(const QString& fileName) { return endings().contains(endingOf(fileName)); }
};

}  // namespace velmora
