#pragma once

#include <optional>
#include <utility>

#include <QString>

namespace velmora {

// Small path functions around documents on disk. Names that come from the server are cleaned
// before they become part of a path, so that such a path always stays inside its folder.
class DocumentPathHelper {
 public:
  // Name and ending at the last "."; none, or a "." in first place: the whole name and "".
  // "report.final.docx" -> ("report.final", "docx"); ".profile" -> (".profile", "").
  static std::pair<QString, QString> splitFileName(const QString& fileName);

  // The last non-empty segment of the path, split at "/"; "" when there is none.
  static QString fileNameFromPath(const QString& path);

  // A file name for a document made from its name and ending, safe to use inside a folder:
  // 1. the trimmed name, or "document" when none or blank;
  // 2. backslash, "/", ":", "*", "?", '"', "<", ">", "|" become "_", every run of white space
  //    (line breaks included) one blank, every other control character "_"; the result is
  //    trimmed; a name of dots only ("." or
  //    "..") has its dots replaced by "_";
  // 3. the ending (none or blank: no ending) is trimmed, loses one leading "." and is cleaned
  //    like the name; when the name already ends with "." plus the ending (compared without
  //    regard to case) it stays as it is, else "." and the ending are appended.
  static QString buildLocalFileName(const std::optional<QString>& name, const std::optional<QString>& ending);

  // A text cleaned as in step 2 above; "" stays "".
  static QString cleanNamePart(const QString& text);

  // `folder` + "/" + `fileName` when the result lies directly inside `folder`; none for a name
  // that is empty, ".", "..", or holds a "/", a backslash or a control character.
  static std::optional<QString> childPath(const QString& folder, const QString& fileName);

  // The root of the local working copies: the application-support folder + "/LocalDocuments".
  static QString getLocalDocumentsDirectory();

  // Files the desktop writes for itself and that an import passes over: ".ds_store", "thumbs.db",
  // "desktop.ini" (in any case) and names starting with "._".
  static bool shouldSkipSystemFile(const QString& fileName);
};

}  // namespace velmora
