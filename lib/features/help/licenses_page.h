#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "platform/state/consumer_binding.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace velmora {

class DesktopTitleBar;

// The licences of every library and font the program ships: product name, version, logo and
// legal notice on top, the libraries on the left and the selected one's licence text on the right.
// Entered over another page: the window's title bar stays, and the back button, Escape, Alt+Left
// and Backspace return to that page. With a container, the version line follows the version
// label and the texts the language.
class LicensesPage : public QWidget {
  Q_OBJECT
 public:
  explicit LicensesPage(platform::ProviderContainer* container = nullptr, QWidget* parent = nullptr);
  ~LicensesPage() override;

  // The version line; none while the version is loading or unknown (the line is hidden).
  void setVersionLabel(std::optional<QString> version);

  QLabel* versionLabel() const { return version_; }
  QToolButton* backButton() const { return back_; }
  // Null without a container or outside the desktop layout.
  DesktopTitleBar* titleBar() const { return titleBar_; }
  QListWidget* libraryList() const { return list_; }
  QPlainTextEdit* licenseText() const { return text_; }

  static QString legalNotice();

 private:
  void goBack();
  void refresh();

  DesktopTitleBar* titleBar_ = nullptr;
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* version_ = nullptr;
  QListWidget* list_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  std::unique_ptr<platform::ConsumerBinding> binding_;  // last: it goes first
};

}  // namespace velmora
