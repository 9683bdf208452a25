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
#include "testing/fake_backend/fake_backend.h"

namespace velmora::test {
namespace {

constexpr int64_t kDialogTenant = 101;
constexpr int64_t kPeterMeier = 1004;

class PersonSearchDialogTest : public SessionScopeFixture {
 protected:
  void SetUp() override {
    SessionScopeFixture::SetUp();
    signIn();
    ASSERT_TRUE(settledSession().hasValue());
    window_ = std::make_unique<QWidget>();
    window_->resize(1100, 820);
    platform::setProviderContainer(window_.get(), &scope());
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    AppTime::setClock(nullptr);
    SessionScopeFixture::TearDown();
  }

  // Opens the dialog over the window; the task completes with the dialog.
  PersonSearchDialog* open(const QString& query) {
    task_.emplace(showPersonSearchDialog(window_.get(), query, kDialogTenant));
    return window_->findChild<PersonSearchDialog*>();
  }
  std::optional<PersonSearchSelection> outcome() {
    EXPECT_TRUE(pumpUntil([&] { return task_->isReady(); }));
    return QCoro::waitFor(std::move(*task_));
  }
  static PersonSearchResultTile* tileOf(PersonSearchDialog* dialog, const QString& title) {
    for (PersonSearchResultTile* tile : dialog->tiles())
      if (tile->titleLabel()->text() == title) return tile;
    return nullptr;
  }

  std::unique_ptr<QWidget> window_;
  std::optional<QCoro::Task<std::optional<PersonSearchSelection>>> task_;
};

TEST_F(PersonSearchDialogTest, AnInitialQueryFindsPersonsWithAddressesAndAChoiceReturnsTheirContactData) {
  PersonSearchDialog* dialog = open(QStringLiteral("Meier"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(pumpUntil([&] {
    return dialog->content() == PersonSearchDialog::Content::results && !dialog->controller()->isLoading() &&
           !dialog->controller()->previewFor(1005).isEmpty();  // the last hit's preview
  }));
  EXPECT_EQ(dialog->input()->text(), QStringLiteral("Meier"));
  EXPECT_TRUE(dialog->input()->hasFocus());
  EXPECT_TRUE(dialog->clearAction()->isVisible());
  EXPECT_EQ(backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).size(), 1u);
  const auto search = backend().recorder().lastCall(
      [](const fake::RecordedCall& c) { return c.action() == communicator::MEM_QUERY_STREAM_SEARCH_RESULTS; });
  ASSERT_TRUE(search && search->query);
  EXPECT_EQ(search->query->pagesize(), 25);
  EXPECT_EQ(search->header("tenant-id"), "101");

  PersonSearchResultTile* peter = tileOf(dialog, QStringLiteral("Peter Meier"));
  ASSERT_NE(peter, nullptr);
  EXPECT_EQ(peter->subtitleLabel()->text(), QStringLiteral("30.05.1975"));
  // The household's street and its place, a code-table entry with its postal code.
  EXPECT_EQ(dialog->controller()->previewFor(kPeterMeier), QStringLiteral("Seefeldstrasse 88, 8002 Zürich"));

  // The picture of the dialog with its hits.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../../screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/person-search.png")));

  QTest::mouseClick(tileOf(dialog, QStringLiteral("Peter Meier")), Qt::LeftButton);
  const auto chosen = outcome();
  ASSERT_TRUE(chosen);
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
  platform::FakeClock clock(QDateTime::currentDateTimeUtc());
  AppTime::setClock(&clock);
  PersonSearchDialog* dialog = open(QString());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->content(), PersonSearchDialog::Content::tooShort);
  EXPECT_EQ(dialog->message()->textLabel()->text(), QStringLiteral("Mindestens 2 Zeichen eingeben."));
  EXPECT_FALSE(dialog->clearAction()->isVisible());

  QTest::keyClicks(dialog->input(), QStringLiteral("ll"));
  clock.advance(249);
  EXPECT_TRUE(backend().recorder().callsWithAction(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS).empty());
  QTest::keyClicks(dialog->input(), QStringLiteral("er"));
  clock.advance(250);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::results; }));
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
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(PersonSearchDialogTest, AHouseholdThatCannotBeLoadedKeepsTheDialogOpenWithItsMessage) {
  fake::ActionFault missing;
  missing.errorCode = communicator::DATA_NOT_FOUND;
  missing.errorMessage = "kein Haushalt";
  backend().faults().setActionFault(communicator::MEM_QUERY_FAMILY_BY_KEY, missing);

  PersonSearchDialog* dialog = open(QStringLiteral("Peter Meier"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::results; }));
  QTest::mouseClick(tileOf(dialog, QStringLiteral("Peter Meier")), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return dialog->content() == PersonSearchDialog::Content::error; }));
  EXPECT_EQ(dialog->message()->textLabel()->text(), QStringLiteral("Personendaten konnten nicht geladen werden."));
  EXPECT_FALSE(task_->isReady());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PersonSearchDialogTest, TheCloseButtonCompletesWithNothing) {
  PersonSearchDialog* dialog = open(QStringLiteral("Meier"));
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(outcome().has_value());
}

}  // namespace
}  // namespace velmora::test
