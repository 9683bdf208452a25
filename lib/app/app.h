#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "app/app_modules.h"
#include "core/auth/domain/states/login_form_state.h"
#include "core/generated/app_localizations.h"
#include "core/providers/theme_provider.h"
#include "platform/router/router.h"
#include "platform/state/consumer_binding.h"
#include "platform/state/resettable_provider_scope.h"

class QMainWindow;
class QMenu;
class QStackedWidget;

namespace velmora {

class EnvironmentBanner;

// The root view inside the provider scope: the router's pages inside the build-track banner, the
// theme and language of the scope, and the window's menu bar.
class MyApp : public QWidget {
  Q_OBJECT
 public:
  MyApp(platform::ProviderContainer* container, QMainWindow* window, QWidget* parent = nullptr);
  ~MyApp() override;

  platform::Router* router() const { return router_.get(); }
  EnvironmentBanner* banner() const { return banner_; }
  // Waits for the version label, then shows the About box (not modal).
  void showAbout();
  // Shows the About box with the given version label.
  void showAboutWith(const QString& version);
  QWidget* aboutBox() const { return about_; }

  static QString settingsText(const AppLocalizations& l10n);
  static QString aboutText(const AppLocalizations& l10n);
  static QString helpText(const AppLocalizations& l10n);
  static QString licensesText(const AppLocalizations& l10n);
  static QString rightsReservedText(const AppLocalizations& l10n);

 protected:
  // Quitting (the quit entry, the window's close from its title bar or the window manager, the end
  // of the desktop session) asks first while a form holds typed data; "Verwerfen" quits,
  // "Abbrechen" keeps window and data.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The quit entry: asks first when a form holds typed data.
  void askToQuit();
  // The session ended: true when forms or dialogs hold typed data, which then stay while the
  // sign-in is asked for over them.
  bool keepFormsOverSessionEnd();
  // The user discarded what was typed: the open dialogs go without asking again, then the window
  // closes, which ends the application.
  void quitDiscarding();
  void refresh();
  void installMenuBar(const AppLocalizations& l10n);

  platform::ProviderContainer* container_;
  QPointer<QMainWindow> window_;
  QStackedWidget* stack_ = nullptr;
  EnvironmentBanner* banner_ = nullptr;
  std::shared_ptr<platform::Router> router_;
  std::optional<ThemeMode> appliedMode_;
  QString menuLanguage_;
  QPointer<QWidget> about_;
  std::vector<QPointer<QMenu>> menus_;
  QPointer<QObject> closedWindow_;  // the window whose close quits
  bool quitDiscarded_ = false;
  platform::ConsumerBinding binding_;
};

// The provider scope around the root view. A reset of the scope (logout) throws away every
// provider and builds the root view afresh on the new container.
// The root plugs the modules in: their bootstraps and push dispatchers go into the registries at
// construction (and out again when the root goes), their routes, views and activation hooks reach
// the router and the module frames through appModulesProvider, which every scope of the root
// sees with the list given here.
class AppRoot : public QWidget {
  Q_OBJECT
 public:
  explicit AppRoot(QMainWindow* window, std::vector<platform::ProviderOverride> overrides = {},
                   QWidget* parent = nullptr);
  AppRoot(QMainWindow* window, ModuleList modules, std::vector<platform::ProviderOverride> overrides = {},
          QWidget* parent = nullptr);
  ~AppRoot() override;

  platform::ResettableProviderScope& scope() { return *scope_; }
  platform::ProviderContainer& container() { return scope_->container(); }
  MyApp* app() const { return app_; }
  const ModuleList& modules() const { return *modules_; }

  // Ends the root for good (the application quits): the root view goes, then every provider of
  // the scope is disposed (their calls and timers end with them); no container follows.
  void shutdown();
  bool isShutDown() const { return shutDown_; }

 private:
  void mount();

  QPointer<QMainWindow> window_;
  std::shared_ptr<const ModuleList> modules_;
  platform::ResettableProviderScope* scope_ = nullptr;
  MyApp* app_ = nullptr;
  bool shutDown_ = false;
  // Set while the scope is reset because the session ended: what the new login form holds.
  std::optional<LoginFormState> sessionEnd_;
};

}  // namespace velmora
