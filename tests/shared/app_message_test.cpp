/*
 * Tests the app message bus and the widgets that show its messages. The bus is reached through a
 * provider container whose override gives it virtual timers, so tests advance virtual time instead
 * of waiting for lifetimes. Reading the provider gives the current message list, and the notifier
 * gives the bus to post on. The bus tests cover how long each kind of message stays, ids and stale
 * timers, progress updated and finished by id, outcomes that arrive after a card was closed, and
 * disposal. The widget tests check the overlay's column of at most three cards, its move into an
 * open dialog and back, that cards cover no dialog controls, and that a card shows progress and
 * runs its action.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QTest>
#include <QTextEdit>
#include <optional>
#include <gtest/gtest.h>
#include <qcorotask.h>

#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/app_message/app_message_provider.h"
#include "platform/state/provider_container.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/input_dialog.h"
#include "support/run_task.h"
#include "shared/virtual_timers.h"

using namespace velmora;
using namespace std::chrono_literals;

namespace {

class AppMessageBusTest : public ::testing::Test {
 protected:
  // The fixture and its bus share this one VirtualTimers, so timers->advance in a test fires the
  // removals the bus scheduled.
  std::shared_ptr<test::VirtualTimers> timers = std::make_shared<test::VirtualTimers>();
  // The override replaces the bus factory; the lambda captures the shared_ptr by value, so the
  // timers live as long as any bus built from it.
  platform::ProviderContainer container{
      {appMessageBusProvider.overrideWith([t = timers] { return std::make_shared<AppMessageBus>(t); })}};

  // The bus is the notifier to post on; reading the same provider gives the current list of
  // messages.
  AppMessageBus& bus() { return container.notifier(appMessageBusProvider); }
  QList<AppMessage> shown() { return container.read(appMessageBusProvider); }
  QList<int> ids() {
    QList<int> out;
    // Ids are taken in list order, so comparisons against a QList also check the order of
    // messages.
    for (const auto& m : shown()) out << m.id;
    return out;
  }
};

// How long each kind of message stays: "stays" means still there after a long wait.
struct TimingCase {
  const char* name;
  std::function<void(AppMessageBus&)> post;
  std::optional<std::chrono::milliseconds> lifetime;  // none: stays until closed
};

TEST_F(AppMessageBusTest, MessagesVanishAfterTheirTimeUnlessTheyStay) {
  // An action that does nothing: only whether a message has an action matters for its lifetime.
  const AppMessageAction action = []() -> QCoro::Task<void> { co_return; };
  // What the cases encode: warnings and errors stay by default, and passing false for persistent
  // makes them time out. A message with an action stays even when it is not persistent. Progress
  // always stays.
  const TimingCase cases[] = {
      {"info", [](AppMessageBus& b) { b.info("i"); }, 4000ms},
      {"success", [](AppMessageBus& b) { b.success("s"); }, 4000ms},
      {"info with own duration", [](AppMessageBus& b) { b.info("i", 1500ms); }, 1500ms},
      {"warning", [](AppMessageBus& b) { b.warning("w"); }, std::nullopt},
      {"warning not persistent", [](AppMessageBus& b) { b.warning("w", 5s, false); }, 5000ms},
      {"error", [](AppMessageBus& b) { b.error("e"); }, std::nullopt},
      {"error not persistent", [](AppMessageBus& b) { b.error("e", 6s, {}, {}, nullptr, false); }, 6000ms},
      {"error with action, not persistent",
       [action](AppMessageBus& b) { b.error("e", 6s, {}, QStringLiteral("Retry"), action, false); }, std::nullopt},
      {"info with action",
       [action](AppMessageBus& b) {
         b.show("i", 4s, AppMessageType::info, {.actionLabel = QStringLiteral("Open"), .onAction = action});
       },
       std::nullopt},
      {"progress", [](AppMessageBus& b) { b.showProgress("p", std::nullopt, 3); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh timers and a fresh container for each case, so no timer from an earlier case can
    // remove this message.
    auto t = std::make_shared<test::VirtualTimers>();
    platform::ProviderContainer box{
        {appMessageBusProvider.overrideWith([t] { return std::make_shared<AppMessageBus>(t); })}};
    c.post(box.notifier(appMessageBusProvider));
    ASSERT_EQ(box.read(appMessageBusProvider).size(), 1);
    if (c.lifetime) {
      // 1 ms before the lifetime the message is still there, and at exactly the lifetime it is
      // gone; for info that means present at 3999 ms and gone at 4000 ms.
      t->advance(*c.lifetime - 1ms);
      EXPECT_EQ(box.read(appMessageBusProvider).size(), 1);
      t->advance(1ms);
      EXPECT_TRUE(box.read(appMessageBusProvider).isEmpty());
    } else {
      // An hour stands for "forever"; the message must also carry the persistent flag, not just
      // outlast the wait.
      t->advance(1h);
      EXPECT_EQ(box.read(appMessageBusProvider).size(), 1);
      EXPECT_TRUE(box.read(appMessageBusProvider).first().persistent);
    }
  }
}

TEST_F(AppMessageBusTest, IdsGrowAndALateTimerNeverRemovesANewerMessage) {
  // "a" gets id 0 and is dismissed, then "b" and "c" get 1 and 2: a freed id is not reused.
  bus().info("a", 1s);
  bus().dismiss(0);
  bus().warning("b");
  bus().info("c");
  EXPECT_EQ(ids(), (QList<int>{1, 2}));
  // c's own 4 s timer has not run yet, so the list must be unchanged; a timer for removed id 0
  // must not take another message.
  timers->advance(1s);  // the timer of "a" fires for id 0 only
  EXPECT_EQ(ids(), (QList<int>{1, 2}));
  bus().dismiss(42);  // unknown id: nothing changes
  EXPECT_EQ(ids(), (QList<int>{1, 2}));
}

TEST_F(AppMessageBusTest, ProgressIsUpdatedAndFinishedById) {
  // showProgress returns the id used for later updates; the last argument is the total.
  const int id = bus().showProgress("Import", QStringLiteral("Ordner"), 10);
  // Arguments after the id: current 3, file name, new message text, title and total 10.
  bus().updateProgress(id, 3, QStringLiteral("a.pdf"), "Import läuft", QStringLiteral("Ordner"), 10);
  AppMessage m = shown().first();
  EXPECT_EQ(m.message, "Import läuft");
  ASSERT_TRUE(m.progress);
  EXPECT_EQ(m.progress->label(), "3 / 10");
  // value is current over total: 3 / 10 = 0.3.
  EXPECT_DOUBLE_EQ(m.progress->value(), 0.3);
  EXPECT_TRUE(m.persistent);
  // The id is unknown, so nothing changes; current stays 3.
  bus().updateProgress(id + 7, 9, std::nullopt, "x", std::nullopt, 10);  // unknown id
  EXPECT_EQ(shown().first().progress->current, 3);

  // Finishing with success keeps the id, drops the progress and the persistent flag, so the card
  // now times out like an info, after 4 s.
  bus().finishProgress(id, "Fertig", std::nullopt, AppMessageType::success);
  m = shown().first();
  EXPECT_EQ(m.id, id);
  EXPECT_EQ(m.type, AppMessageType::success);
  EXPECT_FALSE(m.progress);
  EXPECT_FALSE(m.persistent);
  timers->advance(4s);
  EXPECT_TRUE(shown().isEmpty());
}

TEST_F(AppMessageBusTest, FinishedWithAnErrorTheCardStays) {
  const int id = bus().showProgress("Export", std::nullopt, 2);
  // Finishing with an error leaves the card in place, so it outlasts an hour of virtual time.
  bus().finishProgress(id, "Fehlgeschlagen", std::nullopt, AppMessageType::error);
  timers->advance(1h);
  ASSERT_EQ(shown().size(), 1);
  EXPECT_EQ(shown().first().type, AppMessageType::error);
}

TEST_F(AppMessageBusTest, AnOutcomeNeedingAttentionReachesTheUserAfterTheProgressWasClosed) {
  const int first = bus().showProgress("Export", std::nullopt, 2);
  bus().dismiss(first);
  // The progress card was closed first, so an error outcome is posted as a new persistent message
  // with a new id rather than updating the gone card.
  bus().finishProgress(first, "Export fehlgeschlagen", QStringLiteral("Export"), AppMessageType::error);
  ASSERT_EQ(shown().size(), 1);
  EXPECT_NE(shown().first().id, first);
  EXPECT_EQ(shown().first().message, "Export fehlgeschlagen");
  EXPECT_TRUE(shown().first().persistent);

  const int second = bus().showProgress("Import", std::nullopt, 2);
  bus().dismiss(second);
  bus().finishProgress(second, "Import fertig", std::nullopt, AppMessageType::success);
  // The count of 1 is the earlier error message; a success for a closed card adds nothing.
  EXPECT_EQ(shown().size(), 1);  // a closed card's success is not shown again
}

TEST_F(AppMessageBusTest, ATimerAfterAResetChangesNothing) {
  auto t = std::make_shared<test::VirtualTimers>();
  auto box = std::make_unique<platform::ProviderContainer>(std::vector<platform::ProviderOverride>{
      appMessageBusProvider.overrideWith([t] { return std::make_shared<AppMessageBus>(t); })});
  box->notifier(appMessageBusProvider).info("before reset");
  // Destroying the container disposes the bus; the removal timer of "before reset" must be
  // cancelled, so advancing fires nothing and no timer stays pending.
  box.reset();
  t->advance(10s);  // must not touch the disposed bus
  EXPECT_EQ(t->pendingCount(), 0u);
}

TEST(AppMessageProgressTest, ValueAndLabel) {
  // A total of 0 or below gives value 0 instead of a division; {5, -1} gives 0 too. The label is
  // "current / total".
  EXPECT_DOUBLE_EQ((AppMessageProgress{0, 0, {}}.value()), 0.0);
  EXPECT_EQ((AppMessageProgress{0, 0, {}}.label()), "0 / 0");
  EXPECT_DOUBLE_EQ((AppMessageProgress{5, -1, {}}.value()), 0.0);
  EXPECT_DOUBLE_EQ((AppMessageProgress{12, 10, {}}.value()), 1.2);  // the card clamps, the value does not
}

TEST_F(AppMessageBusTest, OverlayShowsTheLastThreeOldestOnTop) {
  QWidget* page = new QWidget;
  AppMessageOverlay overlay(page, nullptr, &container);
  overlay.resize(1000, 700);
  overlay.show();
  // With no messages the card column is hidden.
  EXPECT_FALSE(overlay.column()->isVisible());
  // Warnings stay until closed, so all four messages (ids 0 to 3) are still there when the cards
  // are counted.
  for (const char* text : {"eins", "zwei", "drei", "vier"}) bus().warning(text);
  QCoreApplication::processEvents();
  const QList<AppMessageCard*> cards = overlay.cards();
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(shown().size(), 4);  // the oldest is out of view but still there
  QList<int> shownIds;
  for (auto* c : cards) shownIds << c->messageId();
  std::sort(shownIds.begin(), shownIds.end());
  // The three newest messages, ids 1 to 3, get cards; id 0 is only in the list.
  EXPECT_EQ(shownIds, (QList<int>{1, 2, 3}));
  EXPECT_TRUE(overlay.column()->isVisible());
  const QRect column = overlay.column()->geometry();
  // The column sits in the right half of the overlay, at least 4 px in from the right and bottom
  // edges.
  EXPECT_LE(column.right(), overlay.width() - 4);
  EXPECT_LE(column.bottom(), overlay.height() - 4);
  EXPECT_GT(column.left(), overlay.width() / 2);

  // Closing a card dismisses its message.
  AppMessageCard* newest = *std::max_element(cards.begin(), cards.end(), [](auto* a, auto* b) {
    return a->messageId() < b->messageId();
  });
  // The newest card has id 3; closing it dismisses only that message, leaving 0, 1 and 2.
  newest->closeButton()->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(ids(), (QList<int>{0, 1, 2}));
}

// While a dialog of the window is open the messages show in it; a dialog that goes, with its
// cards, hands them back to the page. The window may go while its page or a dialog over it holds
// the focus: the focus that moves during that teardown reaches no overlay any more.
TEST_F(AppMessageBusTest, MessagesFollowADialogThatClosesAndTheWindowGoesWithTheFocusInside) {
  // A QPointer to the overlay turns null when the overlay is deleted with its window, which lets
  // the test check the teardown.
  struct Window {
    QWidget* window = new QWidget;
    QLineEdit* field = nullptr;
    QPointer<AppMessageOverlay> overlay;
  };
  const auto openWindow = [&] {
    Window w;
    auto* layout = new QVBoxLayout(w.window);
    auto* page = new QWidget;
    w.field = new QLineEdit(page);
    // The overlay wraps the page and is told its window; the window's layout takes it in as a
    // child.
    w.overlay = new AppMessageOverlay(page, w.window, &container);
    layout->addWidget(w.overlay);
    w.window->resize(1000, 700);
    w.window->show();
    QApplication::setActiveWindow(w.window);
    w.field->setFocus();
    QCoreApplication::processEvents();
    return w;
  };
  const auto openDialog = [](QWidget* window) {
    auto* dialog = new QDialog(window);
    // WA_DeleteOnClose makes close() delete the dialog through a deferred delete; the returned
    // QPointer shows when that has happened.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* edit = new QLineEdit(dialog);
    dialog->resize(500, 400);
    dialog->open();
    QApplication::setActiveWindow(dialog);
    edit->setFocus();
    QCoreApplication::processEvents();
    return QPointer<QDialog>(dialog);
  };
  // Counts cards only when the column is a visible child of host, so a nonzero count proves where
  // the column currently lives.
  const auto cardsIn = [](const Window& w, QWidget* host) {
    QWidget* column = w.overlay->column();
    return column && column->parentWidget() == host && column->isVisible() ? w.overlay->cards().size()
                                                                           : qsizetype(0);
  };

  Window first = openWindow();
  QPointer<QDialog> dialog = openDialog(first.window);
  // The error stays until closed, so the same message is still shown for the second window below.
  bus().error("Speichern fehlgeschlagen");
  QCoreApplication::processEvents();
  EXPECT_EQ(cardsIn(first, dialog), 1);
  dialog->close();
  // close() only posts the deferred delete; this loop delivers DeferredDelete events for up to
  // five turns, until the QPointer clears.
  for (int turn = 0; turn < 5 && dialog; ++turn) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(dialog.isNull());
  // Once the dialog is gone, the column is back under the overlay itself.
  EXPECT_EQ(cardsIn(first, first.overlay), 1) << "back on the page";

  // The window goes while a field of its page has the focus and the message shows there.
  QApplication::setActiveWindow(first.window);
  first.field->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), first.field);
  // Deleting the window deletes its child overlay while the page's field has focus; the focus
  // moving during that teardown must reach no deleted overlay.
  delete first.window;
  EXPECT_TRUE(first.overlay.isNull());

  // And while a dialog with the message in it has the focus.
  Window second = openWindow();
  dialog = openDialog(second.window);
  EXPECT_EQ(cardsIn(second, dialog), 1);
  // The dialog is a child of the window, so both it and the overlay go with the window while the
  // dialog has focus.
  delete second.window;
  EXPECT_TRUE(dialog.isNull());
  EXPECT_TRUE(second.overlay.isNull());
}

// Cards never cover what the user must use in a dialog: a message that was there before the dialog
// opened and one that comes while it is open show in a band below the dialog's own content (its
// fields and buttons keep their room), and the dialog gives the band back once they are gone.
TEST_F(AppMessageBusTest, CardsInADialogCoverNoneOfItsFieldsOrButtons) {
  QWidget window;
  auto* windowLayout = new QVBoxLayout(&window);
  auto* overlay = new AppMessageOverlay(new QWidget, &window, &container);
  windowLayout->addWidget(overlay);
  window.resize(1050, 700);
  window.show();
  QApplication::setActiveWindow(&window);
  QCoreApplication::processEvents();

  // Finds the first visible top-level QDialog; the rename dialog is opened by a coroutine, so the
  // caller polls for it with qWaitFor.
  const auto shownDialog = []() -> QDialog* {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible()) return dialog;
    return nullptr;
  };
  const auto rectIn = [](QWidget* widget, QWidget* dialog) {
    // Maps a widget's rectangle into dialog coordinates so rectangles of cards and controls can be
    // compared in one frame.
    return QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
  };
  // What of the dialog a card covers (nothing, when all is well).
  const auto covered = [&](QDialog* dialog) {
    QStringList hidden;
    const QList<AppMessageCard*> cards = overlay->cards();
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      const bool used = qobject_cast<QLineEdit*>(control) || qobject_cast<QTextEdit*>(control) ||
                        qobject_cast<QAbstractButton*>(control);
      if (!used || !control->isVisible()) continue;
      bool inCard = false;
      for (QWidget* up = control; up && !inCard; up = up->parentWidget()) inCard = qobject_cast<AppMessageCard*>(up);
      if (inCard) continue;
      for (AppMessageCard* card : cards)
        if (rectIn(card, dialog).intersects(rectIn(control, dialog)))
          hidden << control->metaObject()->className() + QStringLiteral(" ") + control->objectName();
      // Nor is it squeezed below what it needs.
      if (control->height() < control->minimumSizeHint().height())
        hidden << QStringLiteral("squeezed ") + control->metaObject()->className();
    }
    return hidden;
  };
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  // Holds the rename dialog's task across the cases so it can be run to its result at the end.
  std::optional<QCoro::Task<std::optional<QString>>> renaming;
  const Case cases[] = {
      {"the rename dialog",
       [&] {
         renaming.emplace(showCustomInputDialog(&window, QStringLiteral("Ordner umbenennen"),
                                                QStringLiteral("Verwaltung"), QStringLiteral("Neuer Name")));
       }},
      {"a form with its buttons at the foot",
       [&] {
         auto* dialog = new QDialog(&window);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         auto* column = new QVBoxLayout(dialog);
         column->addWidget(new QLineEdit(QStringLiteral("Chorprobe"), dialog));
         column->addWidget(new QTextEdit(dialog), 1);
         auto* buttons = new QHBoxLayout;
         buttons->addStretch(1);
         buttons->addWidget(new QPushButton(QStringLiteral("Abbrechen"), dialog));
         buttons->addWidget(new QPushButton(QStringLiteral("Speichern"), dialog));
         column->addLayout(buttons);
         dialog->resize(600, 420);
         dialog->open();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The error stays until closed, so it is already present when the dialog opens; it is
    // dismissed at the end of the case.
    bus().error("Der Ordner konnte nicht umbenannt werden.");  // stays until closed
    c.open();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }));
    QApplication::setActiveWindow(dialog);
    // Waits until the overlay has adopted the dialog as its host and shows exactly one card there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->host() == dialog && overlay->cards().size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(covered(dialog), QStringList());
    // The dialog's height with one card is the baseline for the checks that follow.
    const int alone = dialog->height();

    bus().error("Speichern fehlgeschlagen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->cards().size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(covered(dialog), QStringList());
    // A second card makes the dialog grow, rather than covering its controls.
    EXPECT_GT(dialog->height(), alone);

    for (const int id : ids()) bus().dismiss(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->cards().isEmpty(); }));
    QCoreApplication::processEvents();
    // With no cards left, the height drops below the one-card baseline, so the whole band is gone
    // and not just one card's share of it.
    EXPECT_LT(dialog->height(), alone);  // the band went with the cards
    // Rejecting closes the dialog; for the rename case this lets its task finish without a value.
    dialog->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDialog() == nullptr; }));
  }
  ASSERT_TRUE(renaming.has_value());
  // test::run drives the task to its result; the rejected rename gives no name.
  EXPECT_FALSE(test::run(std::move(*renaming)).has_value());
}

TEST(AppMessageCardTest, ProgressAndActionParts) {
  AppMessage m;
  m.id = 7;
  m.message = "Dateien werden importiert";
  m.progress = AppMessageProgress{0, 0, std::nullopt};
  int dismissed = -1;
  // The card reports a dismissal through this callback with the message id.
  AppMessageCard card(m, [&](int id) { dismissed = id; });
  card.resize(360, 100);
  card.show();
  // With total 0 the bar is at 0 and the text is "0 / 0", with no division by zero.
  EXPECT_EQ(card.progressBar()->value(), 0);
  EXPECT_EQ(card.progressText(), "0 / 0");
  EXPECT_FALSE(card.actionButton()->isVisible());

  m.progress = AppMessageProgress{3, 10, QStringLiteral("a.pdf")};
  card.setMessage(m);
  // When a file name is given, it is put before the count, joined by a middle dot.
  EXPECT_EQ(card.progressText(), "a.pdf · 3 / 10");
  // A progress of 0.3 shows as bar value 300.
  EXPECT_EQ(card.progressBar()->value(), 300);

  bool ran = false;
  m.progress.reset();
  m.actionLabel = QStringLiteral("Wiederholen");
  m.onAction = [&ran]() -> QCoro::Task<void> {
    ran = true;
    co_return;
  };
  card.setMessage(m);
  ASSERT_TRUE(card.actionButton()->isVisible());
  // A click runs the action coroutine and then dismisses the card through the callback with id 7.
  card.actionButton()->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
  EXPECT_EQ(dismissed, 7);
  // Accent colour and icon are fixed per message type and can be queried without a card.
  EXPECT_EQ(AppMessageCard::accentColor(AppMessageType::success), QColor(0x4C, 0xAF, 0x50));
  EXPECT_EQ(AppMessageCard::accentIcon(AppMessageType::warning), 0xF02A0u);
}

}  // namespace
