#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "core/services/grpc/helper/ui_completion.h"
#include "testing/fake_backend/event_pump.h"

namespace velmora::test {
namespace {

// A stream queue whose batching window is run by hand, with a consumer that records what it got.
struct QueueFixture {
  std::vector<std::function<void()>> due;  // collections waiting for their window
  std::shared_ptr<UiStreamQueue<int>> queue = std::make_shared<UiStreamQueue<int>>([this](std::function<void()> fn) {
    due.push_back(std::move(fn));
    return true;
  });
  std::vector<int> got;
  bool ended = false;
  QString failure;
  QCoro::Task<void> consumer = consume(queue, this);

  static QCoro::Task<void> consume(std::shared_ptr<UiStreamQueue<int>> queue, QueueFixture* self) {
    try {
      while (const std::optional<int> item = co_await queue->next()) self->got.push_back(*item);
    } catch (const std::runtime_error& e) {
      self->failure = QString::fromUtf8(e.what());
    }
    self->ended = true;
  }
  // Runs the collections that are due (as their window ends).
  void windowEnds() {
    auto now = std::move(due);
    due.clear();
    for (auto& fn : now) fn();
  }
  std::vector<int> range(int from, int to) const {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
  }
};

TEST(UiStreamQueueTest, ItemsThatKeepComingAreHandedOverPerBatchWindowInOrder) {
  QueueFixture f;
  // The first item after a quiet spell is handed over at once.
  f.queue->push(1);
  ASSERT_TRUE(fake::pumpUntil([&] { return f.got.size() == 1; }));
  ASSERT_EQ(f.due.size(), 1u);

  // While items keep coming, the UI thread is not woken for each of them.
  for (int i = 2; i <= 200; ++i) {
    f.queue->push(i);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(f.got, f.range(1, 1));

  f.windowEnds();
  EXPECT_EQ(f.got, f.range(1, 200));
  ASSERT_EQ(f.due.size(), 1u);

  // A window without new items ends the batching: the next item is handed over at once.
  f.windowEnds();
  EXPECT_TRUE(f.due.empty());
  f.queue->push(201);
  ASSERT_TRUE(fake::pumpUntil([&] { return f.got.size() == 201; }));

  // The end of the stream is handed over without waiting for the window.
  f.queue->push(202);
  f.queue->finish(nullptr);
  ASSERT_TRUE(fake::pumpUntil([&] { return f.ended; }));
  EXPECT_EQ(f.got, f.range(1, 202));
  EXPECT_TRUE(f.failure.isEmpty());
  f.windowEnds();
}

TEST(UiStreamQueueTest, AFailureComesAfterTheItemsOfItsBatch) {
  QueueFixture f;
  f.queue->push(1);
  ASSERT_TRUE(fake::pumpUntil([&] { return f.got.size() == 1; }));
  f.queue->push(2);
  f.queue->push(3);
  f.queue->finish(std::make_exception_ptr(std::runtime_error("stream broke")));
  ASSERT_TRUE(fake::pumpUntil([&] { return f.ended; }));
  EXPECT_EQ(f.got, f.range(1, 3));
  EXPECT_EQ(f.failure, QStringLiteral("stream broke"));
}

TEST(UiStreamQueueTest, AQueueLetGoWhileACollectionIsDueIsFreed) {
  std::vector<std::function<void()>> due;
  std::weak_ptr<UiStreamQueue<int>> gone;
  {
    QueueFixture f;
    f.queue->push(1);
    ASSERT_TRUE(fake::pumpUntil([&] { return f.got.size() == 1; }));
    f.queue->push(2);
    f.queue->finish(nullptr);
    ASSERT_TRUE(fake::pumpUntil([&] { return f.ended; }));
    due = std::move(f.due);
    ASSERT_FALSE(due.empty());
    gone = f.queue;
    f.queue.reset();
  }
  EXPECT_TRUE(gone.expired());
  for (auto& fn : due) fn();  // finds nothing any more
}

TEST(UiStreamQueueTest, WithTheDispatcherTheBatchIsCollectedWhenItsWindowEnds) {
  auto queue = std::make_shared<UiStreamQueue<int>>();
  std::vector<int> got;
  bool ended = false;
  auto consumer = [](std::shared_ptr<UiStreamQueue<int>> q, std::vector<int>* out, bool* done) -> QCoro::Task<void> {
    while (const std::optional<int> item = co_await q->next()) out->push_back(*item);
    *done = true;
  }(queue, &got, &ended);
  for (int i = 1; i <= 50; ++i) queue->push(i);
  ASSERT_TRUE(fake::pumpUntil([&] { return got.size() == 50; }));
  for (int i = 51; i <= 100; ++i) queue->push(i);
  ASSERT_TRUE(fake::pumpUntil([&] { return got.size() == 100; }));
  queue->finish(nullptr);
  ASSERT_TRUE(fake::pumpUntil([&] { return ended; }));
  EXPECT_EQ(got.front(), 1);
  EXPECT_EQ(got.back(), 100);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

}  // namespace
}  // namespace velmora::test
