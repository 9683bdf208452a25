// The person search dialog against the fake backend's demo parish: searching, previews, choosing a
// person and closing without a choice.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "core/session_scope_fixture.h"
#include "core/utils/app_time.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "features/person_search/presentation/widgets/person_search_message.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "platform/state/consumer_binding.h"
#include "platform/time/clock.h"
#include "shared/components/elided_label.h"
#include "support/screenshots.h"
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

// The tenant the dialog searches in; the first test expects it back as the request's "tenant-id"
// header, written as the decimal string "101".
constexpr int64_t kDialogTenant = 101;
// The id of the hit the first test clicks; the finished selection must carry it as its summary's
// id, and its preview is looked up under it.
constexpr int64_t kPeterMeier = 1004;

// Each test signs in, then shows one top-level window carrying the session scope, and opens the
// dialog over that window; the dialog's outcome is read from the task that opening returns.
class PersonSearchDialogTest : public SessionScopeFixture {
 protected:
  // Order matters: the session must be signed in and settled before the window is built, and the
  // scope is attached to the window before it is shown and before any dialog is opened over it.
  void SetUp() override {
    SessionScopeFixture::SetUp();
    signIn();
    // A failed sign-in is a fatal failure here, and gtest then skips the test body.
    ASSERT_TRUE(settledSession().hasValue());
    window_ = std::make_unique<QWidget>();
    // Tall enough for the dialog and its hits; the low-window test shrinks it to 520 pixels before
    // opening.
    window_->resize(1100, 820);
    platform::setProviderContainer(window_.get(), &scope());
    window_->show();
  }
  void TearDown() override {
    // The window, and the dialog that is its child, is destroyed first, before the clock is unset
    // and before the base fixture's TearDown runs.
    window_.reset();
    AppTime::setClock(nullptr);
    SessionScopeFixture::TearDown();
  }
  // Virtual time for the pause before a search. A member, so the clock the application reads
  // outlives everything that may still log or read the time while the window goes.
  platform::FakeClock& useAppClock() {
    // Only tests that call this run on virtual time; the others keep the application's own clock,
    // and TearDown sets the clock back to null.
    AppTime::setClock(&clock_);
    return clock_;
  }

  // Opens the dialog over the window; the task completes with the dialog.
  PersonSearchDialog* open(const QString& query) {
    // Replaces any earlier task. The dialog is found as a child of the window, so it has to exist
    // under window_ once the call returns; every test asserts that the pointer is not null.
    task_.emplace(showPersonSearchDialog(window_.get(), query, kDialogTenant));
    return window_->findChild<PersonSearchDialog*>();
  }
  // Pumps events until the dialog's task has completed, then takes its result. A timeout only
  // records a failure and does not stop the test. The task is moved out, so each test reads the
  // outcome once.
  std::optional<PersonSearchSelection> outcome() {
    EXPECT_TRUE(pumpUntil([&] { return task_->isReady(); }));
    // Empty when the dialog closed without a choice.
    return QCoro::waitFor(std::move(*task_));
  }
  // A linear scan matching the tile's title text exactly; nullptr when no tile has that title.
  static PersonSearchResultTile* tileOf(PersonSearchDialog* dialog, const QString& title) {
    for (PersonSearchResultTile* tile : dialog->tiles())
      if (tile->titleLabel()->text() == title) return tile;
    return nullptr;
  }

  // Starts at the real current time and only moves when a test advances it. It is a member, so it
  // outlives the window (see useAppClock).
  platform::FakeClock clock_{QDateTime::currentDateTimeUtc()};
  std::unique_ptr<QWidget> window_;
  // Set by open(); empty until then.
  std::optional<QCoro::Task<std::optional<PersonSearchSelection>>> task_;
};

TEST_F(PersonSearchDialogTest, AnInitialQueryFindsPersonsWithAddressesAndAChoiceReturnsTheirContactData) {
  PersonSearchDialog* dialog = open(QStringLiteral("Meier"));
  ASSERT_NE(dialog, nullptr);
  // Hits arrive before their previews, so the wait also needs loading to be over and the last
  // hit's preview to be in. The 15-second limit leaves time for the initial search and all the
  // preview loads.
  ASSERT_TRUE(pumpUntil([&] {
    return dialog->content() == PersonSearchDialog::Content::results && !dialog->controller()->isLoading() &&
           !dialog->controller()->previewFor(1005).isEmpty();  // the last hit's preview
  }, 15000));
  // The initial query is put in the field, which has focus; because the field is not empty, the
  // clear action shows.
  EXPECT_EQ(dialog->input()->text(), QStringLiteral("Meier"));
  EXPECT_TRUE(dialog->input()->hasFocus());
  EXPECT_TRUE(dialog->clearAction()->isVisible());
  // The initial query leads to exactly one streamed search request.
  EXPECT_EQ(backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).size(), 1u);
  const auto search = backend().recorder().lastCall([](const fake::RecordedCall& c) {
    return c.action() == communicator::MEM_QUERY_STREAM_SEARCH_RESULTS;
  });
  // Both the recorded call and its query must exist before the page size is read from them.
  ASSERT_TRUE(search && search->query);
  // Each search asks for pages of 25 hits.
  EXPECT_EQ(search->query->pagesize(), 25);
  EXPECT_EQ(search->header("tenant-id"), "101");

  PersonSearchResultTile* peter = tileOf(dialog, QStringLiteral("Peter Meier"));
  ASSERT_NE(peter, nullptr);
  // The tile's subtitle is a date in day.month.year form.
  EXPECT_EQ(peter->subtitleLabel()->text(), QStringLiteral("30.05.1975"));
  // The household's street and its place, a code-table entry with its postal code.
  EXPECT_EQ(dialog->controller()->previewFor(kPeterMeier), QStringLiteral("Seefeldstrasse 88, 8002 Zürich"));

  // The picture of the dialog with its hits.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  saveScreenshot(dialog, QStringLiteral("person-search"), ScreenshotSettle::none,
                 ScreenshotFolder::besideTheBuilds);

  // A click on the tile is the choice; the dialog then loads the person's data and completes its
  // task.
  QTest::mouseClick(tileOf(dialog, QStringLiteral("Peter Meier")), Qt::LeftButton);
  const auto chosen = outcome();
  ASSERT_TRUE(chosen);
  // Besides the summary's id and name, the selection holds the salutation, address and contact
  // fields read from the household record, the same address the preview showed.
  EXPECT_EQ(chosen->summary().bwId, kPeterMeier);
  EXPECT_EQ(chosen->displayName(), QStringLiteral("Peter Meier"));
  EXPECT_EQ(chosen->salutation(), QStringLiteral("Herr"));
  EXPECT_EQ(chosen->street(), QStringLiteral("Seefeldstrasse 88"));
  EXPECT_EQ(chosen->postalCode(), QStringLiteral("8002"));
  EXPECT_EQ(chosen->city(), QStringLiteral("Zürich"));
  EXPECT_EQ(chosen->phone(), QStringLiteral("044 383 90 10"));
  EXPECT_EQ(chosen->mobile(), QStringLiteral("079 233 10 88"));
  EXPECT_EQ(chosen->email(), QStringLiteral("p.meier@sunrise.ch"));
}

TEST_F(PersonSearchDialogTest, TypingSearchesOnceAfterThePauseAndShortTextsShowTheHint) {
  // Virtual time, so the pause before a search passes only when the test advances the clock.
  platform::FakeClock& clock = useAppClock();
  PersonSearchDialog* dialog = open(QString());
  ASSERT_NE(dialog, nullptr);
  // With no text, the dialog shows the hint for text that is too short, and the clear action stays
  // hidden.
  EXPECT_EQ(dialog->content(), PersonSearchDialog::Content::tooShort);
  EXPECT_EQ(dialog->message()->textLabel()->text(), QStringLiteral("Mindestens 2 Zeichen eingeben."));
  EXPECT_FALSE(dialog->clearAction()->isVisible());

  // Two characters are enough to start the pause.
  QTest::keyClicks(dialog->input(), QStringLiteral("ll"));
  // At 249 ms nothing has been sent yet, so the pause is at least 250 ms long.
  clock.advance(249);
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).empty());
  // The text becomes four characters; the hits for it must appear once the clock has moved another
  // 250 ms.
  QTest::keyClicks(dialog->input(), QStringLiteral("er"));
  clock.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::results; }));
  // A hit whose name contains the typed text.
  EXPECT_NE(tileOf(dialog, QStringLiteral("Hans Müller")), nullptr);

  // Nobody by that name.
  dialog->input()->setText(QStringLiteral("Xaver Niemand"));
  clock.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::empty; }));
  EXPECT_EQ(dialog->message()->textLabel()->text(), QStringLiteral("Keine Personen gefunden."));

  // The clear button empties the input and shows the hint again.
  dialog->clearAction()->trigger();
  EXPECT_EQ(dialog->input()->text(), QString());
  EXPECT_EQ(dialog->content(), PersonSearchDialog::Content::tooShort);
  // Clearing leaves no timer running on the fake clock, so no search for the old text can follow.
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(PersonSearchDialogTest, AHouseholdThatCannotBeLoadedKeepsTheDialogOpenWithItsMessage) {
  // Any household lookup fails with DATA_NOT_FOUND. The fault is set before the dialog opens, so
  // the lookup made after the click fails.
  fake::ActionFault missing;
  missing.errorCode = communicator::DATA_NOT_FOUND;
  missing.errorMessage = "kein Haushalt";
  backend().faults().setActionFault(communicator::MEM_QUERY_FAMILY_BY_KEY, missing);

  PersonSearchDialog* dialog = open(QStringLiteral("Peter Meier"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::results; }));
  // Choosing a person loads their household. Here that load fails, so the dialog must show its
  // error state rather than complete.
  QTest::mouseClick(tileOf(dialog, QStringLiteral("Peter Meier")), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::error; }));
  EXPECT_EQ(dialog->message()->textLabel()->text(),
            QStringLiteral("Personendaten konnten nicht geladen werden."));
  // The task stays open and the dialog stays visible, so the user can try again or close.
  EXPECT_FALSE(task_->isReady());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PersonSearchDialogTest, TheCloseButtonCompletesWithNothing) {
  PersonSearchDialog* dialog = open(QStringLiteral("Meier"));
  ASSERT_NE(dialog, nullptr);
  // Closed right after opening, before any hits have arrived.
  QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
  // Closing completes the task with an empty optional rather than a selection.
  EXPECT_FALSE(outcome().has_value());
}

TEST_F(PersonSearchDialogTest, WhileTypedTextWaitsForItsSearchNothingIsSaidToBeFound) {
  platform::FakeClock& clock = useAppClock();
  PersonSearchDialog* dialog = open(QString());
  ASSERT_NE(dialog, nullptr);
  // Without advancing the clock the pause never ends, so the state below is the one shown while
  // the search waits.
  QTest::keyClicks(dialog->input(), QStringLiteral("Xaver Niemand"));
  // The pause before the search: no answer yet, so no "nothing found".
  EXPECT_TRUE(dialog->controller()->isSearchPending());
  // While the search waits, the content is loading with no message widget at all; this keeps an
  // empty answer from showing before any request has been made.
  EXPECT_EQ(dialog->content(), PersonSearchDialog::Content::loading);
  EXPECT_EQ(dialog->message(), nullptr);
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).empty());

  // After the 250 ms pause the search runs, and the empty answer then shows its message.
  clock.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::empty; }));
  ASSERT_NE(dialog->message(), nullptr);
  EXPECT_TRUE(dialog->message()->isVisible());
  EXPECT_EQ(dialog->message()->textLabel()->text(), QStringLiteral("Keine Personen gefunden."));

  // More typing after an empty answer: the old answer is not repeated for the new text.
  QTest::keyClicks(dialog->input(), QStringLiteral("x"));
  // A new keystroke goes straight back to loading without any clock advance, so the empty result
  // of the old text is not shown for the new one.
  EXPECT_EQ(dialog->content(), PersonSearchDialog::Content::loading);
}

TEST_F(PersonSearchDialogTest, TheHitsAreReachedAndChosenByKeyboard) {
  PersonSearchDialog* dialog = open(QStringLiteral("Meier"));
  ASSERT_NE(dialog, nullptr);
  // Besides the results and the last preview, the wait needs focus in the field, because the key
  // presses below start from there.
  ASSERT_TRUE(pumpUntil([&] {
    return dialog->content() == PersonSearchDialog::Content::results && !dialog->controller()->isLoading() &&
           !dialog->controller()->previewFor(1005).isEmpty() && dialog->input()->hasFocus();
  }));
  ASSERT_GE(dialog->tiles().size(), 2);
  // The index of the tile holding focus, or -1 when none does (for example while the field has
  // it).
  const auto focusedTile = [&]() -> qsizetype {
    for (qsizetype i = 0; i < dialog->tiles().size(); ++i)
      if (dialog->tiles()[i]->hasFocus()) return i;
    return -1;
  };

  // Tab leaves the field for the first hit.
  QTest::keyClick(dialog->input(), Qt::Key_Tab);
  EXPECT_EQ(focusedTile(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(focusedTile(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(focusedTile(), 0);
  // Up on the first hit goes back to the field rather than staying on the tile or wrapping around.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_TRUE(dialog->input()->hasFocus());
  // Down in the field reaches the first hit, just as Tab does.
  QTest::keyClick(dialog->input(), Qt::Key_Down);
  EXPECT_EQ(focusedTile(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ASSERT_EQ(focusedTile(), 1);
  // Kept by id, so the check after the redraw proves the same person has focus and not just the
  // same index.
  const int64_t chosen = dialog->tiles()[1]->personId();

  // The hits are drawn again (a preview came in): the keyboard stays on the same person.
  emit dialog->controller()->changed();
  ASSERT_EQ(focusedTile(), 1);
  EXPECT_EQ(dialog->tiles()[1]->personId(), chosen);

  // Return on the focused tile chooses it, just as a click does.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  const auto selection = outcome();
  ASSERT_TRUE(selection);
  EXPECT_EQ(selection->summary().bwId, chosen);
}

TEST_F(PersonSearchDialogTest, OnALowWindowTheLastHitCanBeScrolledIntoFullView) {
  // 520 pixels high, before opening, so the dialog is sized against the low window.
  window_->resize(1100, 520);
  PersonSearchDialog* dialog = open(QStringLiteral("er"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(pumpUntil([&] {
    return dialog->content() == PersonSearchDialog::Content::results && !dialog->controller()->isLoading();
  }));
  // The query "er" must give at least six hits, so the list overflows the low dialog and has to
  // scroll.
  ASSERT_GE(dialog->tiles().size(), 6) << "enough hits to scroll";
  // The dialog takes at most 82% of the window's height: 520 * 0.82 = 426.4, which the cast turns
  // into 426 pixels.
  EXPECT_LE(dialog->height(), static_cast<int>(520 * 0.82));

  // To the last hit by keyboard: it scrolls into view, inside the dialog.
  QTest::keyClick(dialog->input(), Qt::Key_Down);
  // Steps down through the hits one at a time. The check inside ends the test if a key press
  // leaves focus where it was, which would otherwise loop forever.
  while (QApplication::focusWidget() != dialog->tiles().back()) {
    QWidget* before = QApplication::focusWidget();
    QTest::keyClick(before, Qt::Key_Down);
    ASSERT_NE(QApplication::focusWidget(), before);
  }
  PersonSearchResultTile* last = dialog->tiles().back();
  // The last tile's rectangle in dialog coordinates must lie wholly inside the dialog; the message
  // prints its top, its height and the dialog's height.
  const QRect shown(last->mapTo(dialog, QPoint(0, 0)), last->size());
  EXPECT_TRUE(dialog->rect().contains(shown))
      << shown.y() << "+" << shown.height() << " in " << dialog->height();
  // The tile's grandparent is taken as the viewport; the tile must be wholly visible in it too,
  // not merely inside the dialog.
  QWidget* viewport = last->parentWidget()->parentWidget();
  const QRect inViewport(last->mapTo(viewport, QPoint(0, 0)), last->size());
  EXPECT_TRUE(viewport->rect().contains(inViewport));
  saveScreenshot(dialog, QStringLiteral("person-search-low-window"), ScreenshotSettle::none,
                 ScreenshotFolder::besideTheBuilds);
}

}  // namespace
}  // namespace velmora::test
