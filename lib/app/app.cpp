#include "app/app.h"

#include <QAction>
#include <QDate>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/config/app_info.h"
#include "app/app_router.h"
#include "app/environment_banner.h"
#include "app/qt_translations.h"
#include "shared/theme/app_theme.h"
#include "core/auth/presentation/session_sign_in.h"
#include "core/auth/providers/auth_provider.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/shell/main_shell.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/utils/app_locale_resolution.h"
#include "core/utils/localized_text.h"

#include "core/diagnostic/state/debug_log_notifier.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/dialogs/unsaved_changes_guard.h"
#include "shared/utils/field_wheel_guard.h"
#include "shared/utils/modal_focus_guard.h"

namespace velmora {
namespace {

QCoro::Task<void> openAbout(QPointer<MyApp> app) {
  QString version;
  try {
    version = co_await AppInfo::getFullVersionLabel();
  } catch (const std::exception& e) {
    AppLogger::warning(QString::fromUtf8(e.what()), {.source = QStringLiteral("MyApp")});
  }
  if (app) app->showAboutWith(version);
}

}  // namespace

QString MyApp::settingsText(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Einstellungen…"), QStringLiteral("Settings…"),
                       QStringLiteral("Paramètres…"), QStringLiteral("Impostazioni…"));
}
QString MyApp::aboutText(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Über Velmora"), QStringLiteral("About Velmora"),
                       QStringLiteral("À propos de Velmora"), QStringLiteral("Informazioni su Velmora"));
}
QString MyApp::helpText(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Hilfe"), QStringLiteral("Help"), QStringLiteral("Aide"),
                       QStringLiteral("Aiuto"));
}
QString MyApp::licensesText(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Lizenzen…"), QStringLiteral("Licenses…"), QStringLiteral("Licences…"),
                       QStringLiteral("Licenze…"));
}
QString MyApp::rightsReservedText(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Alle Rechte vorbehalten."), QStringLiteral("All rights reserved."),
                       QStringLiteral("Tous droits réservés."), QStringLiteral("Tutti i diritti riservati."));
}

MyApp::MyApp(platform::ProviderContainer* container, QMainWindow* window, QWidget* parent)
    : QWidget(parent), container_(container), window_(window), binding_(this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("myApp"));
  platform::setProviderContainer(this, container);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  banner_ = new EnvironmentBanner(stack_, AppEnv::track(), this);
  column->addWidget(banner_);
  // The console collects from the first frame on.
  (void)container_->read(debugLogProvider);
  binding_.rebuild();
  // The window's close and the application's quit, whichever way they come.
  closedWindow_ = window;
  qApp->installEventFilter(this);
  // The end of the session keeps what forms and dialogs hold: the sign-in is asked for over them.
  const QPointer<MyApp> self(this);
  container_->read(sessionEndKeeperProvider)->keep = [self] {
    return self && self->keepFormsOverSessionEnd();
  };
}

bool MyApp::keepFormsOverSessionEnd() {
  if (!window_ || !windowHoldsTypedData(this)) return false;
  auto task = signInOverKeptForms(container_, window_);
  (void)task;
  return true;
}

bool MyApp::eventFilter(QObject* watched, QEvent* event) {
  // A window shown again (after a close the application outlived) asks again.
  // Compared as objects: the window's own events also come while it is being destroyed.
  const QObject* window = closedWindow_.data();
  if (event->type() == QEvent::Show && window && watched == window) quitDiscarded_ = false;
  const bool quitting = event->type() == QEvent::Quit && watched == qApp;
  const bool closing = event->type() == QEvent::Close && window && watched == window;
  if ((!quitting && !closing) || quitDiscarded_ || !formsHoldChanges(this, LeavingForms::everything))
    return QWidget::eventFilter(watched, event);
  // Neither the window nor the application goes before the user has answered.
  event->ignore();
  leaveFormsThen(this, [this] { quitDiscarding(); }, {}, LeavingForms::everything);
  return true;
}

void MyApp::askToQuit() {
  if (!formsHoldChanges(this, LeavingForms::everything)) {
    QApplication::quit();
    return;
  }
  leaveFormsThen(this, [this] { quitDiscarding(); }, {}, LeavingForms::everything);
}

void MyApp::quitDiscarding() {
  QList<QPointer<AppDialog>> open;
  if (window_)
    for (AppDialog* dialog : window_->findChildren<AppDialog*>())
      if (dialog->isVisible()) open << dialog;
  for (const QPointer<AppDialog>& dialog : open)
    if (dialog) dialog->done(QDialog::Rejected);
  // What was typed is given up: neither the close nor the quit that follows it asks again.
  quitDiscarded_ = true;
  if (window_) window_->close();
}

MyApp::~MyApp() {
  for (auto& menu : menus_) delete menu.data();
  if (about_) about_->deleteLater();
}

void MyApp::refresh() {
  // Theme mode: apply the light or dark theme when it changes.
  const ThemeMode mode = binding_.watch(themeControllerProvider);
  if (appliedMode_ != mode) {
    appliedMode_ = mode;
    AppThemeManager::instance().apply(themeModeIsDark(mode, platformPaletteIsDark()) ? buildDarkTheme()
                                                                                     : buildLightTheme());
  }
  // Language: the picked one, else the first of the system's the application speaks (German when
  // none), so that dates and numbers are written in the language of the texts.
  const auto picked = binding_.watch(appLocaleProvider);
  const QLocale locale = resolveAppLocale(picked);
  QLocale::setDefault(locale);
  QtTranslations::follow(locale);
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  if (l10n->localeName() != menuLanguage_) {
    menuLanguage_ = l10n->localeName();
    installMenuBar(*l10n);
  }
  // The router: a new one replaces the old one.
  std::shared_ptr<platform::Router> next = binding_.watch(appRouterProvider);
  if (next != router_) {
    if (router_ && router_->view()) {
      stack_->removeWidget(router_->view());
      router_->view()->hide();
      router_->view()->setParent(nullptr);
    }
    router_ = std::move(next);
    if (router_ && router_->view()) {
      stack_->addWidget(router_->view());
      stack_->setCurrentWidget(router_->view());
    }
  }
}

void MyApp::installMenuBar(const AppLocalizations& l10n) {
  if (!window_) return;
  QMenuBar* bar = window_->menuBar();
  for (auto& menu : menus_) delete menu.data();
  menus_.clear();
  bar->clear();

  auto* appMenu = bar->addMenu(QStringLiteral("Velmora Duza"));
  QAction* settings = appMenu->addAction(settingsText(l10n));
  settings->setObjectName(QStringLiteral("settingsAction"));
  settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
  settings->setMenuRole(QAction::PreferencesRole);
  // The settings the user can choose are in the account menu (the language) beside the title
  // bar's theme switch: the entry opens that menu. Without a signed-in window there is none.
  connect(appMenu, &QMenu::aboutToShow, settings,
          [this, settings] { settings->setEnabled(settingsMenu() != nullptr); });
  connect(appMenu, &QMenu::aboutToHide, settings, [settings] { settings->setEnabled(true); });
  connect(settings, &QAction::triggered, this, [this] {
    if (TitleBarRight* owner = settingsMenu()) owner->showSettings();
  });
  QAction* about = appMenu->addAction(aboutText(l10n));
  about->setMenuRole(QAction::AboutRole);
  connect(about, &QAction::triggered, this, &MyApp::showAbout);
  appMenu->addSeparator();
  QAction* quit = appMenu->addAction(localizedText(l10n, "Beenden", "Quit", "Quitter", "Esci"));
  quit->setObjectName(QStringLiteral("quitAction"));
  // Its icon shows only in the opened menu: it is looked up then (finding it loads the image
  // plug-ins, which the first frame does not need).
  connect(appMenu, &QMenu::aboutToShow, quit, [quit] {
    if (quit->icon().isNull()) quit->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogCloseButton));
  });
  quit->setShortcut(QKeySequence::Quit);
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, this, &MyApp::askToQuit, Qt::QueuedConnection);

  auto* helpMenu = bar->addMenu(helpText(l10n));
  QAction* licenses = helpMenu->addAction(licensesText(l10n));
  licenses->setObjectName(QStringLiteral("licensesAction"));
  licenses->setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+L")));
  licenses->setShortcutContext(Qt::ApplicationShortcut);
  connect(licenses, &QAction::triggered, this, [this] {
    if (router_) router_->push(QStringLiteral("/help/licenses"));
  });
  menus_ = {appMenu, helpMenu};
}

TitleBarRight* MyApp::settingsMenu() const {
  if (!window_) return nullptr;
  for (MainShell* shell : window_->findChildren<MainShell*>()) {
    if (!shell->isVisible() || !shell->titleBar() || !shell->titleBar()->isVisible()) continue;
    if (auto* right = shell->titleBar()->findChild<TitleBarRight*>(); right && right->isVisible())
      return right;
  }
  return nullptr;
}

void MyApp::showAbout() { (void)openAbout(this); }

void MyApp::showAboutWith(const QString& version) {
  if (!router_ || !router_->view()) return;
  const AppLocalizations* l10n = container_->read(appLocalizationsProvider);
  if (about_) about_->close();
  auto* box = new QMessageBox(this);
  box->setObjectName(QStringLiteral("aboutBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setWindowTitle(aboutText(*l10n));
  box->setText(QStringLiteral("<b>Velmora Duza</b><br>%1").arg(version.toHtmlEscaped()));
  box->setInformativeText(QStringLiteral("© %1 Velmora<br><br>").arg(QDate::currentDate().year()) +
                         rightsReservedText(*l10n));
  box->setStandardButtons(QMessageBox::Ok);
  about_ = box;
  box->show();
}

AppRoot::AppRoot(QMainWindow* window, std::vector<platform::ProviderOverride> overrides, QWidget* parent)
    : AppRoot(window, appModules(), std::move(overrides), parent) {}

AppRoot::AppRoot(QMainWindow* window, ModuleList modules, std::vector<platform::ProviderOverride> overrides,
                 QWidget* parent)
    : QWidget(parent), window_(window), modules_(std::make_shared<const ModuleList>(std::move(modules))) {
  setObjectName(QStringLiteral("appRoot"));
  FieldWheelGuard::install();
  ModalFocusGuard::install();
  installModuleCores(moduleCores(*modules_));
  overrides.push_back(appModulesProvider.overrideWithValue(modules_));
  for (const ModuleDescriptor& module : *modules_) {
    if (!module.core.searchBox) continue;
    overrides.push_back(searchBoxLinkProvider.overrideWithValue(module.core.searchBox));
    break;
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  scope_ = new platform::ResettableProviderScope(std::move(overrides), this);
  QPointer<platform::ResettableProviderScope> scope(scope_);
  AuthNotifier::setScopeReset([scope] {
    if (scope) scope->reset();
  });
  QPointer<AppRoot> self(this);
  AuthNotifier::setSessionEndReset([self](const LoginFormState& carried) {
    if (!self || self->shutDown_) return;
    self->sessionEnd_ = carried;
    self->scope_->reset();
  });
  connect(scope_, &platform::ResettableProviderScope::containerReset, this, [this] { mount(); });
  mount();
}

AppRoot::~AppRoot() {
  AuthNotifier::setScopeReset({});
  AuthNotifier::setSessionEndReset({});
  delete app_;
  app_ = nullptr;
  uninstallModuleCores();
}

void AppRoot::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  AuthNotifier::setScopeReset({});
  AuthNotifier::setSessionEndReset({});
  disconnect(scope_, &platform::ResettableProviderScope::containerReset, this, nullptr);
  delete app_;
  app_ = nullptr;
  // Work still waiting for an answer finds the scope ended and touches nothing of it.
  scope_->container().end();
}

void AppRoot::mount() {
  // Questions asked in the ended scope go with it: each caller gets no answer and, asking its
  // scope handle, finds nothing left to act on.
  if (app_ && window_) {
    QList<QPointer<AppDialog>> open;
    for (AppDialog* dialog : window_->findChildren<AppDialog*>())
      if (dialog->isVisible()) open << dialog;
    for (const QPointer<AppDialog>& dialog : open)
      if (dialog) dialog->done(QDialog::Rejected);
  }
  // The old root goes at once: its widgets are bound to the container that was just disposed.
  delete app_;
  // A scope that follows the end of a session says so on its login page.
  if (sessionEnd_) {
    platform::ProviderContainer& container = scope_->container();
    container.notifier(sessionEndedNoticeProvider).setState(true);
    if (!sessionEnd_->email.isEmpty()) container.notifier(loginFormProvider).setState(*sessionEnd_);
    sessionEnd_.reset();
  }
  app_ = new MyApp(&scope_->container(), window_, this);
  layout()->addWidget(app_);
}

}  // namespace velmora
