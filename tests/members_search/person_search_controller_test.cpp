// The person search dialog's state in virtual time: the pause before a search, the request
// counter that lets only the newest answer through, and the previews loaded one after another.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <qcorofuture.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "core/utils/app_time.h"
#include "modules/members/person_search/person_search_controller.h"
#include "platform/time/clock.h"
#include "testing/fake_backend/event_pump.h"

namespace velmora {
namespace {

ResultPersonModel controllerHit(int64_t bwId, const QString& first, const QString& last) {
  return ResultPersonModel::fromModel({bwId, first, last, std::nullopt});
}

// An answer the test gives when it wants to: every call of the backend waits for one.
template <class T>
struct PendingAnswer {
  QString what;
  std::shared_ptr<QPromise<std::optional<T>>> promise;  // empty answer: the call fails
  // Set once the waiting call has resumed with the answer: what the controller does with it has
  // then run too (up to its next call).
  std::shared_ptr<bool> taken = std::make_shared<bool>(false);
};

template <class T>
QCoro::Task<T> awaitAnswer(std::shared_ptr<QPromise<std::optional<T>>> promise, std::shared_ptr<bool> taken) {
  QFuture<std::optional<T>> future = promise->future();
  co_await future;
  *taken = true;
  const std::optional<T> answer = future.result();
  if (!answer) throw std::runtime_error("backend down");
  co_return *answer;
}

class PersonSearchControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { AppTime::setClock(&clock_); }
  void TearDown() override {
    controller_.reset();
    // Calls still waiting end now, so that no suspended search outlives the test.
    finishAll(searches_);
    finishAll(previews_);
    finishAll(selections_);
    AppTime::setClock(nullptr);
  }

  template <class T>
  static void finishAll(std::deque<PendingAnswer<T>>& calls) {
    for (auto& call : calls) {
      if (call.promise->future().isFinished()) continue;
      call.promise->addResult(std::nullopt);
      call.promise->finish();
    }
    EXPECT_TRUE(fake::pumpUntil([&] {
      return std::all_of(calls.begin(), calls.end(), [](const PendingAnswer<T>& call) { return *call.taken; });
    }));
  }

  PersonSearchController& controller() {
    if (!controller_) {
      PersonSearchController::Backend backend;
      backend.search = [this](QString text) { return await(searches_, std::move(text)); };
      backend.loadAddressPreview = [this](ResultPersonModel hit) { return await(previews_, hit.entityId); };
      backend.buildSelection = [this](ResultPersonModel hit) { return await(selections_, hit.entityId); };
      controller_ = std::make_unique<PersonSearchController>(std::move(backend), nullptr);
    }
    return *controller_;
  }

  template <class T>
  QCoro::Task<T> await(std::deque<PendingAnswer<T>>& calls, QString what) {
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    promise->start();
    PendingAnswer<T> call{std::move(what), promise};
    calls.push_back(call);
    return awaitAnswer<T>(promise, call.taken);
  }

  template <class T>
  void answer(std::deque<PendingAnswer<T>>& calls, size_t index, std::optional<T> value) {
    PendingAnswer<T>& call = calls.at(index);
    call.promise->addResult(std::move(value));
    call.promise->finish();
    ASSERT_TRUE(fake::pumpUntil([taken = call.taken] { return *taken; }));
  }

  std::vector<QString> searchedTexts() const {
    std::vector<QString> out;
    for (const auto& call : searches_) out.push_back(call.what);
    return out;
  }

  platform::FakeClock clock_;
  std::deque<PendingAnswer<std::vector<ResultPersonModel>>> searches_;
  std::deque<PendingAnswer<QString>> previews_;
  std::deque<PendingAnswer<PersonSearchSelection>> selections_;
  std::unique_ptr<PersonSearchController> controller_;
};

TEST_F(PersonSearchControllerTest, TypingFastSendsOneSearch250msAfterTheLastChange) {
  controller().textChanged(QStringLiteral("A"));
  EXPECT_TRUE(controller().isQueryTooShort());
  EXPECT_FALSE(controller().isSearchPending());

  controller().textChanged(QStringLiteral("An"));
  clock_.advance(200);
  controller().textChanged(QStringLiteral("Ann"));
  clock_.advance(200);
  controller().textChanged(QStringLiteral(" Anna "));
  clock_.advance(249);
  EXPECT_TRUE(searches_.empty());
  clock_.advance(1);
  EXPECT_EQ(searchedTexts(), std::vector<QString>{QStringLiteral("Anna")});  // trimmed
  EXPECT_TRUE(controller().isLoading());
  EXPECT_FALSE(controller().isSearchPending());
}

TEST_F(PersonSearchControllerTest, ASingleCharacterCancelsThePendingSearchAndDropsTheRunningOne) {
  controller().textChanged(QStringLiteral("Anna"));
  clock_.advance(250);
  ASSERT_EQ(searches_.size(), 1u);
  controller().textChanged(QStringLiteral("Annab"));
  EXPECT_TRUE(controller().isSearchPending());

  controller().textChanged(QStringLiteral("A"));
  EXPECT_FALSE(controller().isSearchPending());
  EXPECT_EQ(clock_.activeTimers(), 0);
  EXPECT_TRUE(controller().isQueryTooShort());
  EXPECT_FALSE(controller().isLoading());
  clock_.advance(1000);
  EXPECT_EQ(searches_.size(), 1u);

  // The answer to the search before the reset arrives late: it is dropped.
  answer(searches_, 0, std::optional(std::vector{controllerHit(1, "Anna", "Muster")}));
  EXPECT_TRUE(controller().results().empty());
  EXPECT_TRUE(previews_.empty());
}

TEST_F(PersonSearchControllerTest, AnAnswerToAnOlderQueryIsDiscardedWhicheverArrivesFirst) {
  controller().textChanged(QStringLiteral("Anna"));
  clock_.advance(250);
  controller().textChanged(QStringLiteral("Bern"));
  clock_.advance(250);
  ASSERT_EQ(searchedTexts(), (std::vector<QString>{QStringLiteral("Anna"), QStringLiteral("Bern")}));

  // The older answer first: dropped, the newer search is still loading.
  answer(searches_, 0, std::optional(std::vector{controllerHit(1, "Anna", "Muster")}));
  EXPECT_TRUE(controller().results().empty());
  EXPECT_TRUE(controller().isLoading());

  answer(searches_, 1, std::optional(std::vector{controllerHit(2, "Bernhard", "Beispiel")}));
  ASSERT_EQ(controller().results().size(), 1u);
  EXPECT_EQ(controller().results()[0].bwId(), 2);
  EXPECT_FALSE(controller().isLoading());

  // A third search answered before the second's late twin: the newest stays.
  controller().submit(QStringLiteral("Carla"));
  controller().submit(QStringLiteral("Dora"));
  answer(searches_, 3, std::optional(std::vector{controllerHit(4, "Dora", "D")}));
  answer(searches_, 2, std::optional(std::vector{controllerHit(3, "Carla", "C")}));
  ASSERT_EQ(controller().results().size(), 1u);
  EXPECT_EQ(controller().results()[0].bwId(), 4);
}

TEST_F(PersonSearchControllerTest, PreviewsLoadOneAfterAnotherAndNeverLandInANewerSearch) {
  controller().submit(QStringLiteral("Muster"));
  answer(searches_, 0,
         std::optional(std::vector{controllerHit(1, "Anna", "Muster"), controllerHit(2, "Beat", "Muster")}));
  ASSERT_EQ(previews_.size(), 1u);  // the second waits for the first
  EXPECT_EQ(previews_[0].what, QStringLiteral("1"));
  answer(previews_, 0, std::optional(QStringLiteral("Seeweg 4, 8001 Zürich")));
  EXPECT_EQ(controller().previewFor(1), QStringLiteral("Seeweg 4, 8001 Zürich"));
  ASSERT_EQ(previews_.size(), 2u);
  EXPECT_EQ(previews_[1].what, QStringLiteral("2"));

  // A newer search starts while the second preview loads: that preview is not written.
  controller().submit(QStringLiteral("Muster Beat"));
  answer(previews_, 1, std::optional(QStringLiteral("Bahnhofstrasse 1, 3000 Bern")));
  answer(searches_, 1, std::optional(std::vector{controllerHit(2, "Beat", "Muster")}));
  EXPECT_EQ(controller().previewFor(2), QString());
  EXPECT_EQ(controller().previewFor(1), QString());  // each search starts without previews
  ASSERT_EQ(previews_.size(), 3u);

  // A failing preview ends the previews of its search without a message.
  answer<QString>(previews_, 2, std::nullopt);
  EXPECT_FALSE(controller().errorText());
  EXPECT_EQ(previews_.size(), 3u);
}

TEST_F(PersonSearchControllerTest, AFailedSearchShowsItsTextAndKeepsTheResults) {
  controller().submit(QStringLiteral("Anna"));
  answer(searches_, 0, std::optional(std::vector{controllerHit(1, "Anna", "Muster")}));
  controller().submit(QStringLiteral("Anna M"));
  answer<std::vector<ResultPersonModel>>(searches_, 1, std::nullopt);
  ASSERT_TRUE(controller().errorText());
  EXPECT_EQ(*controller().errorText(), QStringLiteral("Personensuche fehlgeschlagen."));
  EXPECT_FALSE(controller().isLoading());
  EXPECT_EQ(controller().results().size(), 1u);

  controller().textChanged(QStringLiteral("Anna Mu"));  // typing clears the error
  EXPECT_FALSE(controller().errorText());
}

TEST_F(PersonSearchControllerTest, AChoiceLoadsOnceAndAFailureKeepsTheDialogOpen) {
  std::vector<PersonSearchSelection> chosen;
  QObject::connect(&controller(), &PersonSearchController::chosen,
                   [&](const PersonSearchSelection& selection) { chosen.push_back(selection); });
  controller().submit(QStringLiteral("Anna"));
  const ResultPersonModel anna = controllerHit(1, "Anna", "Muster");
  answer(searches_, 0, std::optional(std::vector{anna}));

  controller().choose(anna);
  controller().choose(anna);  // ignored while the first choice loads
  EXPECT_TRUE(controller().isSelecting());
  ASSERT_EQ(selections_.size(), 1u);
  answer<PersonSearchSelection>(selections_, 0, std::nullopt);
  EXPECT_FALSE(controller().isSelecting());
  EXPECT_EQ(controller().errorText(), std::optional(QStringLiteral("Personendaten konnten nicht geladen werden.")));
  EXPECT_TRUE(chosen.empty());

  controller().choose(anna);
  answer(selections_, 1, std::optional(PersonSearchSelection::fromSummary(std::nullopt, {}, {}, anna.model)));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].displayName(), QStringLiteral("Anna Muster"));
}

TEST_F(PersonSearchControllerTest, AnswersAfterTheDialogIsGoneAreIgnored) {
  controller().textChanged(QStringLiteral("Anna"));
  clock_.advance(250);
  controller().textChanged(QStringLiteral("Annab"));
  controller_.reset();  // the dialog closed: its pending search is cancelled too
  EXPECT_EQ(clock_.activeTimers(), 0);
  answer(searches_, 0, std::optional(std::vector{controllerHit(1, "Anna", "Muster")}));
  EXPECT_TRUE(previews_.empty());
}

}  // namespace
}  // namespace velmora
