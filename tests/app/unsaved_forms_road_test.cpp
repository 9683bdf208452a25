// A form holding typed data in the signed-in client, used as a person would: every way that
// replaces it asks "Ungespeicherte Änderungen verwerfen?" first, with "Abbrechen" as the button
// Enter presses; "Abbrechen" keeps what was typed, "Verwerfen" goes on. A way that keeps the form
// alive asks nothing, and a form just saved holds no changes, whatever the server made of its text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

#include "core/auth/presentation/pages/login_page.h"
#include "core/providers/boot_providers.h"
#include "core/services/system/host_messenger.h"
#include "core/services/system/window_control.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "features/account/presentation/widgets/account_tenant_menu.h"
#include "key_management_ui/key_management_app_fixture.h"
#include "modules/events/presentation/appointment_input/appointment_input_content.h"
#include "modules/events/presentation/appointment_input/appointment_input_dialog.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "platform/channel/method_channel.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/components/app_switch.h"
#include "shared/components/mode_switch.h"
#include "support/question_answers.h"
#include "support/widget_births.h"

namespace velmora::test::unsaved_forms {
namespace {

const QString kQuestion = QStringLiteral("Ungespeicherte Änderungen verwerfen?");
const QString kTyped = QStringLiteral("Sakristanin");

// The ways of quitting as the host delivers them: the window's close from the title bar reaches
// the window as the host's window channel closes it; a quit of the application (the end of the
// desktop session) that the application lets through is counted here and goes no further, so the
// test's process runs on. Made before the application, so that the application sees a quit first.
// A quit the user confirmed closes the window, which ends the application.
class Quitting : public QObject {
 public:
  explicit Quitting(std::function<QWidget*()> window) {
    qApp->installEventFilter(this);
    platform::MethodChannel(QString::fromLatin1(WindowControl::kChannel), messenger_)
        .setMethodCallHandler([window](const platform::MethodCall& call) {
          if (call.method == QLatin1String("close") && window()) window()->close();
          if (call.method == QLatin1String("isMaximized")) return platform::MethodResult::success(false);
          return platform::MethodResult::success();
        });
    HostMessenger::set(&messenger_);
  }
  ~Quitting() override {
    HostMessenger::set(nullptr);
    qApp->removeEventFilter(this);
  }
  int quits() const { return quits_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != qApp || event->type() != QEvent::Quit) return false;
    ++quits_;
    return true;
  }

 private:
  platform::MethodMessenger messenger_;
  int quits_ = 0;
};

QAction* quitEntry(QMainWindow* window) {
  for (QAction* menu : window->menuBar()->actions())
    if (menu->menu())
      for (QAction* action : menu->menu()->actions())
        if (action->menuRole() == QAction::QuitRole) return action;
  return nullptr;
}

class UnsavedFormsRoad : public KeyManagementAppFixture {
 protected:
  KeyDistributionForm* form() const {
    auto* page = shown<KeyManagementPage>();
    KeyDistributionForm* f = page ? page->form() : nullptr;
    return f && f->isVisible() ? f : nullptr;
  }
  QString typedFunction() const {
    KeyDistributionForm* f = form();
    return f ? f->lineEdit(QStringLiteral("funktion"))->text() : QStringLiteral("(no form)");
  }
  static void typeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }
  KeyDistributionForm* editVerena() {
    cardMenu(QStringLiteral("Verena Meier"));
    chooseFromMenu(QStringLiteral("Bearbeiten"));
    EXPECT_TRUE(pumpUntil([&] { return form() != nullptr; }, 10000));
    return form();
  }
  // Back to where each way starts: the first parish's key tab, every key set, active records only.
  ::testing::AssertionResult backToTheList() {
    if (!shell()) return ::testing::AssertionFailure() << "signed out";
    if (shell()->activeTenantId() != kKeyTenant) {
      container().notifier(sessionManagerProvider).setActiveTenant(kKeyTenant);
      if (!pumpUntil([&] { return shell()->activeTenantId() == kKeyTenant; }, 15000))
        return ::testing::AssertionFailure() << "the first parish did not come back";
      // The shell brings back the parish's tab after the switch; the form is opened after that.
      for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
      if (!pumpUntil([&] { return !shell()->isRestoring(); }, 15000))
        return ::testing::AssertionFailure() << "the parish's tab did not come back";
    }
    // The tab of the page shown would fold its drawer away instead.
    if (!location().startsWith(QStringLiteral("/key-management")) && !selectTab(AppTabId::keyManagement))
      return ::testing::AssertionFailure() << "no key tab";
    auto& notifier = container().notifier(keyManagementDrawerProvider(kKeyTenant));
    // The parish's key sets as loaded after the switch back: a load landing later would choose anew.
    if (!pumpUntil(
            [&] {
              return !container().read(keyManagementDrawerProvider(kKeyTenant)).isLoading() &&
                     state() != nullptr && drawer() && resultView();
            },
            30000))
      return ::testing::AssertionFailure() << "the key sets did not load: " << (state() != nullptr) << (drawer() != nullptr)
                                           << (resultView() != nullptr) << location().toStdString();
    notifier.setActiveDataViewMode(ActiveDataViewMode::activeOnly);
    notifier.selectKey(std::nullopt);
    if (!pumpUntil([&] { return !form() && cardRow(QStringLiteral("Verena Meier")) >= 0; }))
      return ::testing::AssertionFailure() << "the full list did not show";
    return ::testing::AssertionSuccess();
  }
  // Verena Meier's distribution in the form with "Sakristanin" typed into "Funktion"; from the list
  // of the key set `keySet` when one is given.
  ::testing::AssertionResult typedForm(const QString& keySet = {}) {
    const bool onKeySet = keySet.isEmpty() ? !state()->selectedKey
                                           : state()->selectedKey && state()->selectedKey->schluesselNummer == keySet;
    if (form() && typedFunction() == kTyped && onKeySet) return ::testing::AssertionSuccess();
    if (auto back = backToTheList(); !back) return back;
    if (!keySet.isEmpty()) {
      clickTile(keySet);
      if (!pumpUntil([&] { return state()->selectedKey && state()->selectedKey->schluesselNummer == keySet; }))
        return ::testing::AssertionFailure() << "the key set was not chosen";
    }
    KeyDistributionForm* f = editVerena();
    if (!f) return ::testing::AssertionFailure() << "the form did not open";
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    f = form();
    if (!f) return ::testing::AssertionFailure() << "the form went";
    typeInto(f->lineEdit(QStringLiteral("funktion")), kTyped);
    if (typedFunction() != kTyped) return ::testing::AssertionFailure() << "typed: " << typedFunction().toStdString();
    return ::testing::AssertionSuccess();
  }

  TitleBarRight* titleBarRight() const { return shell()->titleBar()->findChild<TitleBarRight*>(); }
  // Opens the account menu from its chip, as the user does.
  AccountTenantMenu* accountMenu() {
    TitleBarRight* right = titleBarRight();
    QTest::mouseClick(right->accountChip(), Qt::LeftButton);
    if (!pumpUntil([&] { return right->menu() && right->menu()->isVisible(); })) return nullptr;
    return right->menu()->findChild<AccountTenantMenu*>();
  }
  void switchParish() {
    AccountTenantMenu* menu = accountMenu();
    ASSERT_NE(menu, nullptr);
    auto* other = menu->findChild<QPushButton*>(QStringLiteral("tenantShowButton"));
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(other, Qt::LeftButton);
  }
  void signOut() {
    AccountTenantMenu* menu = accountMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->logoutButton(), Qt::LeftButton);
  }
  void clickCard(const QString& title) {
    ASSERT_TRUE(pumpUntil([&] { return cardRow(title) >= 0; })) << title.toStdString();
    QTest::mouseClick(resultView()->cardList()->viewport(), Qt::LeftButton, {}, cardRect(title).center());
  }
  void clickModeSwitch() {
    ASSERT_TRUE(pumpUntil([&] { return mainBar() && mainBar()->modeSwitch(); }));
    QTest::mouseClick(mainBar()->modeSwitch()->switchButton(), Qt::LeftButton);
  }
  // The settings panel's key-set catalogue, and its own Aktiv/Alle switch.
  void clickSettingsModeSwitch() {
    pressBar(QStringLiteral("Einstellungen"));
    KeyManagementSettingsPanel* panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      for (KeyManagementSettingsPanel* p : window_->findChildren<KeyManagementSettingsPanel*>())
        if (p->isVisible()) panel = p;
      return panel != nullptr;
    }));
    QTest::mouseClick(panel->tabButtons().at(0), Qt::LeftButton);
    KeyConfigurationSettingsScreen* screen = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      screen = qobject_cast<KeyConfigurationSettingsScreen*>(panel->currentScreen());
      return screen && screen->modeSwitch();
    }));
    QTest::mouseClick(screen->modeSwitch()->switchButton(), Qt::LeftButton);
  }
  template <typename W>
  W* inWindow() const {
    for (W* widget : window_->findChildren<W*>())
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  // The settings panel open on the receipt template, with a line added to its header text.
  ::testing::AssertionResult typedTemplate(const QString& line) {
    if (!inWindow<KeyManagementSettingsPanel>()) {
      pressBar(QStringLiteral("Einstellungen"));
      if (!pumpUntil([&] { return inWindow<KeyManagementSettingsPanel>() != nullptr; }))
        return ::testing::AssertionFailure() << "no settings panel";
    }
    KeyManagementSettingsPanel* panel = inWindow<KeyManagementSettingsPanel>();
    if (!inWindow<ExportTemplateScreen>()) QTest::mouseClick(panel->tabButtons().at(3), Qt::LeftButton);
    ExportTemplateScreen* screen = nullptr;
    if (!pumpUntil([&] { return (screen = inWindow<ExportTemplateScreen>()) && screen->isFilled(); }))
      return ::testing::AssertionFailure() << "the receipt template did not show";
    screen->setTimers(std::make_shared<HeldDelayedCalls>());
    screen->headerEdit()->setFocus();
    screen->headerEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(screen->headerEdit(), line);
    return ::testing::AssertionSuccess();
  }
  QString templateHeader() const {
    auto* screen = inWindow<ExportTemplateScreen>();
    return screen ? screen->headerEdit()->toPlainText() : QStringLiteral("(no template)");
  }
  void closeSettings() {
    for (QToolButton* close : window_->findChildren<QToolButton*>(QStringLiteral("settingsClose")))
      if (close->isVisible()) QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
      for (KeySettingsSlideIn* slideIn : window_->findChildren<KeySettingsSlideIn*>())
        if (slideIn->isVisible()) return false;
      return true;
    }));
  }
  void clickNavTab(const QString& permissionKey) {
    auto* tab = shell()->findChild<QToolButton*>(QStringLiteral("navTab_") + permissionKey);
    ASSERT_NE(tab, nullptr) << permissionKey.toStdString();
    QTest::mouseClick(tab, Qt::LeftButton);
  }
  bool signedOut() const {
    if (!root_ || !root_->app()) return false;
    for (LoginPage* page : root_->app()->findChildren<LoginPage*>())
      if (page->isVisible()) return true;
    return false;
  }
  std::optional<int64_t> selectedDistributionId() {
    const KeyManagementDrawerState* s = state();
    return s && s->selectedDistribution ? std::optional<int64_t>(s->selectedDistribution->schluesselausgabeId)
                                        : std::nullopt;
  }
};

// Every way out of the distribution form, with "Sakristanin" typed into "Funktion" of Verena
// Meier's distribution: the question comes once, over a form that still shows what was typed;
// "Abbrechen" leaves form, selection, mode, parish and window as they were; "Verwerfen" goes on
// (quitting: the window closes, which ends the application).
TEST_F(UnsavedFormsRoad, EveryWayThatReplacesAFormWithTypedDataAsksFirst) {
  Quitting quitting([this] { return window_.get(); });
  openKeyManagement();
  QuestionAnswers questions;
  const auto windowClosed = [&] { return !window_->isVisible(); };
  const auto showAgain = [&] {
    window_->show();
    ASSERT_TRUE(pumpUntil([&] { return window_->isVisible(); }));
  };
  struct Way {
    const char* name;
    QString keySet;                // the key set chosen before the form opens (none: every key set)
    std::function<void()> leave;   // what the user does
    std::function<bool()> wentOn;  // what the way did once the user discarded
    std::vector<QString> after;    // further questions the way leads to, and their answers
    std::function<void()> tidy;    // closes what the way opened
  };
  std::vector<Way> ways = {
      {"another distribution's card", {}, [&] { clickCard(QStringLiteral("Hans Müller")); },
       [&] { return selectedDistributionId() == 1; }, {}, {}},
      {"another key set's tile", {}, [&] { clickTile(QStringLiteral("HS-01")); },
       [&] { return state()->selectedKey && state()->selectedKey->schluesselNummer == "HS-01" && !form(); }, {}, {}},
      {"the command bar's Aktiv/Alle switch", {}, [&] { clickModeSwitch(); },
       [&] { return state()->activeDataViewMode == ActiveDataViewMode::allData && !form(); }, {}, {}},
      {"the settings' Aktiv/Alle switch", {}, [&] { clickSettingsModeSwitch(); },
       [&] { return state()->activeDataViewMode == ActiveDataViewMode::allData && !form(); }, {},
       [&] { closeSettings(); }},
      {"the command bar's new distribution", QStringLiteral("SZ-12"),
       [&] { pressBar(QStringLiteral("Neue Ausgabe")); },
       [&] { return state()->isDraftNewDistribution && typedFunction().isEmpty(); }, {}, {}},
      {"the drawer's new key set", {}, [&] { pressBar(QStringLiteral("Neuer Schlüsselsatz")); },
       [&] { return questions.asked().endsWith(QStringLiteral("Schlüssel erfassen")); },
       {QStringLiteral("Abbrechen")}, {}},
      {"a switch to the other parish", {}, [&] { switchParish(); },
       [&] { return shell()->activeTenantId() == 102; }, {}, {}},
      {"the title bar's close button", {},
       [&] { QTest::mouseClick(shell()->titleBar()->closeButton(), Qt::LeftButton); }, windowClosed, {}, showAgain},
      {"the window manager's close", {}, [&] { window_->windowHandle()->close(); }, windowClosed, {}, showAgain},
      {"the quit menu entry", {}, [&] { quitEntry(window_.get())->trigger(); }, windowClosed, {}, showAgain},
  };
  // The quit entry's keys, where the desktop has them (Ctrl+Q on Linux).
  if (const QKeySequence keys = quitEntry(window_.get())->shortcut(); !keys.isEmpty())
    ways.push_back({"the quit entry's keys", {},
                    [&, keys] {
                      window_->activateWindow();
                      ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == window_.get(); }));
                      QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(),
                                         keys);
                    },
                    windowClosed, {}, showAgain});
  ways.push_back({"the sign-out", {}, [&] { signOut(); }, [&] { return signedOut(); }, {}, {}});
  // "Abbrechen" first on every way, then "Verwerfen" on every way (the sign-out last).
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(typedForm(way.keySet));
    const std::optional<int64_t> opened = selectedDistributionId();
    ASSERT_TRUE(questions.cancelledDiscardOn(way.leave)) << questions.asked().join('|').toStdString();
    EXPECT_EQ(questions.defaultButtons().back(), QStringLiteral("Abbrechen"));
    ASSERT_TRUE(pumpUntil([&] { return form() != nullptr; })) << location().toStdString();
    EXPECT_EQ(typedFunction().toStdString(), kTyped.toStdString());
    EXPECT_EQ(selectedDistributionId(), opened);
    EXPECT_EQ(state()->activeDataViewMode, ActiveDataViewMode::activeOnly);
    ASSERT_TRUE(mainBar() && mainBar()->modeSwitch());
    EXPECT_FALSE(mainBar()->modeSwitch()->switchButton()->isChecked()) << "the switch turned back";
    EXPECT_EQ(shell()->activeTenantId(), kKeyTenant);
    EXPECT_FALSE(signedOut());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(quitting.quits(), 0);
    if (way.tidy) {
      ASSERT_NO_FATAL_FAILURE(way.tidy());
    }
  }
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(typedForm(way.keySet));
    backend().recorder().clear();
    const qsizetype asked = questions.asked().size();
    questions.answer(QStringLiteral("Verwerfen"));
    for (const QString& answer : way.after) questions.answer(answer);
    way.leave();
    ASSERT_TRUE(pumpUntil([&] { return way.wentOn(); }, 15000));
    ASSERT_TRUE(pumpUntil([&] { return !questions.pending() && questions.allGone(); }));
    EXPECT_EQ(questions.asked().mid(asked, 1), QStringList{kQuestion});
    EXPECT_EQ(questions.asked().size(), asked + 1 + static_cast<qsizetype>(way.after.size()));
    EXPECT_EQ(callCount(communicator::KEY_COMMAND_SCHLUESSELAUSGABE), 0) << "nothing typed reached the server";
    if (way.tidy) {
      ASSERT_NO_FATAL_FAILURE(way.tidy());
    }
  }
}

// Enter on the question keeps what was typed: "Abbrechen" is its default button.
TEST_F(UnsavedFormsRoad, EnterOnTheQuestionKeepsWhatWasTyped) {
  openKeyManagement();
  ASSERT_TRUE(typedForm());
  const std::optional<int64_t> opened = selectedDistributionId();
  clickCard(QStringLiteral("Hans Müller"));
  AppDialog* question = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible() &&
                                                        dialog->windowTitle() == kQuestion)
        question = dialog;
    return question != nullptr;
  }));
  QPointer<AppDialog> shownQuestion(question);
  QTest::keyClick(QApplication::focusWidget() && QApplication::focusWidget()->window() == question
                      ? QApplication::focusWidget()
                      : static_cast<QWidget*>(question),
                  Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !shownQuestion || !shownQuestion->isVisible(); }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(typedFunction(), kTyped);
  EXPECT_EQ(selectedDistributionId(), opened);
}

// The receipt template in the settings panel is a form too: going back to the list, the close
// button, Escape, a click beside the panel and the window's close ask first; once saved, going
// back asks nothing.
TEST_F(UnsavedFormsRoad, TheSettingsPanelAsksBeforeAnEnteredTemplateGoes) {
  Quitting quitting([this] { return window_.get(); });
  openKeyManagement();
  QuestionAnswers questions;
  const QString line = QStringLiteral(" - Sekretariat");
  const auto panelClosed = [&] { return inWindow<KeySettingsSlideIn>() == nullptr; };
  const auto clickButton = [&](const char* name) {
    for (QToolButton* button : window_->findChildren<QToolButton*>(QString::fromLatin1(name)))
      if (button->isVisible()) QTest::mouseClick(button, Qt::LeftButton);
  };
  struct Way {
    const char* name;
    std::function<void()> leave;
    std::function<bool()> wentOn;
  };
  const std::vector<Way> ways = {
      {"the back button", [&] { clickButton("settingsBack"); },
       [&] { return !inWindow<ExportTemplateScreen>() && !panelClosed(); }},
      {"Escape", [&] { QTest::keyClick(inWindow<ExportTemplateScreen>()->headerEdit(), Qt::Key_Escape); },
       [&] { return !inWindow<ExportTemplateScreen>() && !panelClosed(); }},
      {"the close button", [&] { clickButton("settingsClose"); }, panelClosed},
      {"a click beside the panel",
       [&] { QTest::mouseClick(inWindow<KeySettingsSlideIn>(), Qt::LeftButton, {}, QPoint(10, 10)); },
       panelClosed},
      // Last: "Verwerfen" closes the window.
      {"the window manager's close", [&] { window_->windowHandle()->close(); }, [&] { return !window_->isVisible(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(typedTemplate(line));
    const QString typed = templateHeader();
    ASSERT_TRUE(typed.endsWith(line));
    ASSERT_TRUE(questions.cancelledDiscardOn(way.leave)) << questions.asked().join('|').toStdString();
    EXPECT_EQ(questions.defaultButtons().back(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(templateHeader(), typed);

    questions.answer(QStringLiteral("Verwerfen"));
    way.leave();
    ASSERT_TRUE(pumpUntil([&] { return way.wentOn() && questions.allGone(); }));
    EXPECT_EQ(questions.asked().back(), kQuestion);
  }
  EXPECT_EQ(callCount(communicator::KEY_COMMAND_RECEIPT_TEMPLATE), 0);
  window_->show();
  ASSERT_TRUE(pumpUntil([&] { return window_->isVisible(); }));

  // Saved, the template holds no changes.
  ASSERT_TRUE(typedTemplate(line));
  const qsizetype asked = questions.asked().size();
  QTest::mouseClick(inWindow<ExportTemplateScreen>()->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] {
    auto* screen = inWindow<ExportTemplateScreen>();
    return screen && !screen->isSaving() && !screen->snackBar()->text().isEmpty();
  }));
  ASSERT_EQ(inWindow<ExportTemplateScreen>()->snackBar()->text(), QStringLiteral("Exportvorlage gespeichert."));
  clickButton("settingsBack");
  ASSERT_TRUE(pumpUntil([&] { return !inWindow<ExportTemplateScreen>(); }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_EQ(questions.asked().size(), asked);
}

// The window destroyed while it is the active window, the focus in a form with typed data, asks
// nothing and builds nothing on its way out: the question belongs to the window's close, and the
// teardown moves the focus without reaching anything that builds a widget in the window going.
TEST_F(UnsavedFormsRoad, TheWindowDestroyedWhileActiveBuildsNothingOnItsWayOut) {
  openKeyManagement();
  ASSERT_TRUE(typedForm());
  window_->activateWindow();
  ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == window_.get(); }));
  form()->lineEdit(QStringLiteral("funktion"))->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), form()->lineEdit(QStringLiteral("funktion")));
  WidgetBirths births;
  window_.reset();
  EXPECT_TRUE(births.births().isEmpty()) << births.births().join(", ").toStdString();
}

// Ways that keep the form alive keep what was typed, and ask nothing: another tab and back.
TEST_F(UnsavedFormsRoad, AnotherTabKeepsWhatWasTypedWithoutAQuestion) {
  openKeyManagement();
  QuestionAnswers questions;
  ASSERT_TRUE(typedForm());
  clickNavTab(QStringLiteral("personendaten"));
  ASSERT_TRUE(pumpUntil([&] { return location().startsWith(QStringLiteral("/members")); }));
  clickNavTab(QStringLiteral("schluesselverwaltung"));
  ASSERT_TRUE(pumpUntil([&] { return form() != nullptr; }));
  EXPECT_EQ(typedFunction(), kTyped);
  EXPECT_TRUE(questions.asked().isEmpty());
}

// A saved form holds no changes, also where the server keeps a field in its own form ("12,50" is
// the deposit 12.5, blanks around and within postcode and place go): a way out asks nothing.
TEST_F(UnsavedFormsRoad, ASavedFormAsksNothingWhereTheServerNormalisedWhatWasTyped) {
  openKeyManagement();
  QuestionAnswers questions;
  KeyDistributionForm* f = editVerena();
  ASSERT_NE(f, nullptr);
  typeInto(f->lineEdit(QStringLiteral("depot")), QStringLiteral("12,50"));
  typeInto(f->lineEdit(QStringLiteral("plzOrt")), QStringLiteral(" 3000   Bern   Altstadt "));
  QSignalSpy saved(f, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(f->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  ASSERT_TRUE(saved.first().first().toBool());
  ASSERT_TRUE(messages().contains(QStringLiteral("Formular gespeichert")));
  ASSERT_TRUE(pumpUntil([&] { return state()->selectedDistribution->schluesselausgabeDepot == 12.5; }));
  EXPECT_EQ(state()->selectedDistribution->schluesselausgabeOrt, QStringLiteral("Bern Altstadt"));
  ASSERT_TRUE(pumpUntil([&] { return form() && !form()->hasChanges(); }));

  clickTile(QStringLiteral("HS-01"));
  ASSERT_TRUE(pumpUntil([&] { return state()->selectedKey && !form(); }));
  for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(questions.asked().isEmpty());
}

// A form in a dialog (the appointment editor, the hour entry) holds the window: a click on the
// shell's account chip or on another tab does not reach it while the dialog shows, so neither a
// switch of parish nor the sign-out nor another tab can replace the form. Its own ways out and
// quitting ask: "Abbrechen" keeps what was typed, "Verwerfen" closes the dialog (and on quitting
// the window) with nothing sent.
class UnsavedDialogFormsRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    clock_.setNow(AppTime::parse(QStringLiteral("2025-03-26T10:00:00")).toUtc());
    AppTime::setClock(&clock_);
    storeTokensOf(QStringLiteral("anna.muster"));
  }
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<AppDialog*>(top); dialog && dialog->isVisible()) dialog->reject();
    AppRoadFixture::TearDown();
    AppTime::setClock(nullptr);
  }

  template <typename W>
  static W* shownAnywhere() {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (W* widget : top->findChildren<W*>())
        if (widget->isVisible()) return widget;
    return nullptr;
  }
  QAbstractButton* shownButton(const QString& text) const {
    for (QAbstractButton* b : window_->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == text) return b;
    return nullptr;
  }
  // A click through the window system, as a person's: whether it reached `target` (no modal
  // dialog blocks its window).
  static bool windowClickReaches(QWidget* target) {
    int presses = 0;
    struct Counter : QObject {
      int* presses;
      explicit Counter(int* p) : presses(p) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++*presses;
        return false;
      }
    } counter(&presses);
    target->installEventFilter(&counter);
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
    QCoreApplication::processEvents();
    target->removeEventFilter(&counter);
    return presses > 0;
  }

  platform::FakeClock clock_;
};

TEST_F(UnsavedDialogFormsRoad, AFormInADialogIsLeftOnlyThroughItsQuestion) {
  Quitting quitting([this] { return window_.get(); });
  openApp();
  QuestionAnswers questions;
  struct Form {
    const char* name;
    AppTabId tab;
    std::function<void()> open;                 // opens the form and types into it
    std::function<QWidget*()> typedField;       // the field typed into, while the form shows
    std::function<QString()> typed;             // what the field holds
    std::function<QAbstractButton*()> closeButton;
  };
  const QString title = QStringLiteral("Taufe Gerber");
  const QString remark = QStringLiteral("Predigt");
  const auto editorTitle = [] {
    auto* content = shownAnywhere<AppointmentInputContent>();
    return content ? content->findChild<QLineEdit*>(QStringLiteral("appointmentTitleField")) : nullptr;
  };
  const auto hourRemark = []() -> QPlainTextEdit* {
    auto* content = shownAnywhere<WorktimeInputContent>();
    return content && content->isLoaded() && content->workForm()->isVisible() ? content->remarkField() : nullptr;
  };
  const std::vector<Form> forms = {
      {"the appointment editor", AppTabId::events,
       [&] {
         AppointmentEditorRequest request;
         request.tenantId = 101;
         request.startDate = AppTime::fromWallClock(QDate(2025, 5, 4), QTime(10, 0));
         request.endDate = AppTime::fromWallClock(QDate(2025, 5, 4), QTime(11, 0));
         showAppointmentDialog(root_->app(), request);
         ASSERT_TRUE(pumpUntil([&] { return editorTitle() && editorTitle()->isVisible(); }, 15000));
         editorTitle()->setFocus();
         QTest::keyClicks(editorTitle(), title);
       },
       [&]() -> QWidget* { return editorTitle(); },
       [&] { return editorTitle() ? editorTitle()->text() : QString(); },
       [&]() -> QAbstractButton* {
         auto* content = shownAnywhere<AppointmentInputContent>();
         return content ? content->closeButton() : nullptr;
       }},
      {"the hour entry", AppTabId::worktime,
       [&] {
         ASSERT_TRUE(pumpUntil([&] { return container().read(worktimeBootstrapProvider(101)).hasValue(); }, 30000));
         QAbstractButton* add = nullptr;
         ASSERT_TRUE(pumpUntil([&] { return (add = shownButton(QStringLiteral("Stundeneintrag hinzufügen"))); },
                               15000));
         QTest::mouseClick(add, Qt::LeftButton);
         ASSERT_TRUE(pumpUntil([&] { return hourRemark() != nullptr; }, 30000));
         hourRemark()->setFocus();
         QTest::keyClicks(hourRemark(), remark);
       },
       [&]() -> QWidget* { return hourRemark(); },
       [&] { return hourRemark() ? hourRemark()->toPlainText() : QString(); },
       [&]() -> QAbstractButton* {
         QWidget* field = hourRemark();
         return field ? field->window()->findChild<QToolButton*>(QStringLiteral("dialogClose")) : nullptr;
       }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    ASSERT_TRUE(enterTab(101, form.tab, QLocale(QStringLiteral("de_CH"))));
    ASSERT_NO_FATAL_FAILURE(form.open());
    const QString typed = form.typed();
    ASSERT_FALSE(typed.isEmpty());
    QPointer<QWidget> dialog = form.typedField()->window();
    const auto commands = [&] {
      int count = 0;
      for (const fake::RecordedCall& call : backend().recorder().calls()) count += call.command.has_value();
      return count;
    };
    const int sent = commands();

    // The shell cannot be reached while the form's dialog shows.
    auto* right = shell()->titleBar()->findChild<TitleBarRight*>();
    auto* otherTab = shell()->findChild<QToolButton*>(QStringLiteral("navTab_dashboard"));
    ASSERT_NE(otherTab, nullptr);
    for (QWidget* shellPart : {right->accountChip(), static_cast<QWidget*>(otherTab)}) {
      EXPECT_FALSE(windowClickReaches(shellPart)) << shellPart->objectName().toStdString();
      EXPECT_FALSE(right->menu() && right->menu()->isVisible());
    }

    struct Way {
      const char* name;
      std::function<void()> leave;
    };
    const std::vector<Way> ways = {
        {"Escape", [&] { QTest::keyClick(form.typedField(), Qt::Key_Escape); }},
        {"the form's close button", [&] { QTest::mouseClick(form.closeButton(), Qt::LeftButton); }},
        {"the window manager's close of the window", [&] { window_->windowHandle()->close(); }},
        {"the end of the desktop session", [] {
           QEvent quit(QEvent::Quit);
           QCoreApplication::sendEvent(qApp, &quit);
         }},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      ASSERT_TRUE(questions.cancelledDiscardOn(way.leave)) << questions.asked().join('|').toStdString();
      EXPECT_EQ(questions.defaultButtons().back(), QStringLiteral("Abbrechen"));
      ASSERT_TRUE(dialog && dialog->isVisible()) << "the form stays";
      EXPECT_EQ(form.typed(), typed);
      EXPECT_TRUE(window_->isVisible());
      EXPECT_EQ(quitting.quits(), 0);
    }
    questions.answer(QStringLiteral("Verwerfen"));
    QTest::keyClick(form.typedField(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return (!dialog || !dialog->isVisible()) && questions.allGone(); }));
    EXPECT_EQ(questions.asked().back(), kQuestion);
    EXPECT_EQ(commands(), sent) << "nothing was sent";

    // "Verwerfen" on the window's close: the question comes once, then the dialog and the window
    // go (the application ends with its window).
    ASSERT_NO_FATAL_FAILURE(form.open());
    dialog = form.typedField()->window();
    const qsizetype asked = questions.asked().size();
    questions.answer(QStringLiteral("Verwerfen"));
    window_->windowHandle()->close();
    ASSERT_TRUE(pumpUntil([&] { return !window_->isVisible() && (!dialog || !dialog->isVisible()); }, 60000));
    EXPECT_EQ(questions.asked().mid(asked), QStringList{kQuestion});
    EXPECT_EQ(commands(), sent) << "nothing was sent";
    ASSERT_TRUE(pumpUntil([&] { return questions.allGone(); }));
    EXPECT_EQ(quitting.quits(), 0);
    window_->show();
    ASSERT_TRUE(pumpUntil([&] { return window_->isVisible(); }));
  }
}

}  // namespace
}  // namespace velmora::test::unsaved_forms
