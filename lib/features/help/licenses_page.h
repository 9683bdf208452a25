#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace velmora {

// The licences of every library and font the program ships: product name, version, logo and
// legal notice on top, the libraries on the left and the selected one's licence text on the right.
class LicensesPage : public QWidget {
  Q_OBJECT
 public:
  explicit LicensesPage(QWidget* parent = nullptr);

  // The version line; none while the version is loading or unknown (the line is hidden).
  void setVersionLabel(std::optional<QString> version);

  QLabel* versionLabel() const { return version_; }
  QListWidget* libraryList() const { return list_; }
  QPlainTextEdit* licenseText() const { return text_; }

  static QString legalNotice();

 private:
  QLabel* version_ = nullptr;
  QListWidget* list_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace velmora
