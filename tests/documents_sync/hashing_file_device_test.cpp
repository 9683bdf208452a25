// The device an upload reads a working copy through: whatever happens to the file meanwhile, the
// hash it reports is that of exactly the bytes it handed out, and only once all were handed out.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

#include "modules/documents/sync/file_hash.h"
#include "modules/documents/sync/hashing_file_device.h"

namespace velmora {
namespace {

class HashingFileDeviceTest : public ::testing::Test {
 protected:
  QString writeHashingFile(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("Bericht.docx"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
  }
  static QByteArray readHashingAll(HashingFileDevice& device, qint64 chunk) {
    QByteArray sent;
    for (;;) {
      const QByteArray piece = device.read(chunk);
      if (piece.isEmpty()) return sent;
      sent += piece;
    }
  }

  QTemporaryDir dir_;
};

TEST_F(HashingFileDeviceTest, HashIsOfTheBytesHandedOutOnceAllWere) {
  const QByteArray bytes = QByteArray("Jahresbericht ").repeated(1000);
  HashingFileDevice device(writeHashingFile(bytes));
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  EXPECT_EQ(device.size(), bytes.size());
  EXPECT_FALSE(device.isSequential());

  EXPECT_EQ(device.read(100), bytes.left(100));
  EXPECT_FALSE(device.hashOfBytesRead()) << "no hash before the end";
  EXPECT_EQ(device.read(100) + readHashingAll(device, 4096), bytes.mid(100));
  EXPECT_EQ(device.hashOfBytesRead(), FileHash::sha256(bytes));
}

TEST_F(HashingFileDeviceTest, StartingOverHashesAgainAndOtherJumpsAreRefused) {
  const QByteArray bytes = QByteArray("0123456789").repeated(50);
  HashingFileDevice device(writeHashingFile(bytes));
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  device.read(120);
  EXPECT_FALSE(device.seek(300));
  EXPECT_FALSE(device.seek(20));
  EXPECT_EQ(device.pos(), 120);

  // A sender that resends the body (for example on a new connection) starts from the beginning.
  ASSERT_TRUE(device.seek(0));
  EXPECT_EQ(readHashingAll(device, 64), bytes);
  EXPECT_EQ(device.hashOfBytesRead(), FileHash::sha256(bytes));
  ASSERT_TRUE(device.reset());
  EXPECT_FALSE(device.hashOfBytesRead());
  EXPECT_EQ(readHashingAll(device, 1000), bytes);
  EXPECT_EQ(device.hashOfBytesRead(), FileHash::sha256(bytes));
}

// Files of several megabytes: larger than the blocks the device reads at a time.
constexpr qsizetype kHashingLargeFile = 5 * 1024 * 1024 / 2;

TEST_F(HashingFileDeviceTest, AFileSavedAgainInPlaceWhileReadEndsTheReadingWithoutAHash) {
  struct Case {
    const char* what;
    QByteArray saved;
  };
  const Case cases[] = {
      {"longer", QByteArray(2 * kHashingLargeFile, 'B')},
      {"same length", QByteArray(kHashingLargeFile, 'B')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = writeHashingFile(QByteArray(kHashingLargeFile, 'A'));
    HashingFileDevice device(path);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const QByteArray head = device.read(16 * 1024);
    QSignalSpy ended(&device, &QIODevice::readChannelFinished);
    writeHashingFile(c.saved);
    const QByteArray rest = readHashingAll(device, 16 * 1024);
    // Nothing of the new version goes out, and the sender learns that less than announced comes.
    EXPECT_FALSE(rest.contains('B'));
    EXPECT_LT(head.size() + rest.size(), kHashingLargeFile);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(device.hashOfBytesRead());
  }
}

TEST_F(HashingFileDeviceTest, AFileCutShortWhileReadEndsTheReadingWithoutAHash) {
  const QString path = writeHashingFile(QByteArray(kHashingLargeFile, 'A'));
  HashingFileDevice device(path);
  ASSERT_TRUE(device.open(QIODevice::ReadOnly));
  device.read(16 * 1024);
  QSignalSpy ended(&device, &QIODevice::readChannelFinished);
  writeHashingFile("short");
  const QByteArray rest = readHashingAll(device, 16 * 1024);
  EXPECT_LT(rest.size(), kHashingLargeFile - 16 * 1024);
  EXPECT_EQ(ended.count(), 1) << "the sender is told that less than announced will come";
  EXPECT_FALSE(device.hashOfBytesRead());
}

TEST_F(HashingFileDeviceTest, EmptyAndMissingFiles) {
  HashingFileDevice empty(writeHashingFile(QByteArray()));
  ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
  EXPECT_EQ(empty.hashOfBytesRead(), FileHash::sha256(QByteArray()));

  HashingFileDevice missing(dir_.filePath(QStringLiteral("fehlt.docx")));
  EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
  EXPECT_FALSE(missing.open(QIODevice::ReadWrite));
}

// Blocks handed to the hashing thread hash, in the order handed over, to what the same bytes hash
// to in one piece: whatever the blocks' sizes, and however few bytes may wait at once (the hander
// then waits for the hashing).
TEST(Sha256WorkerTest, HashesTheBlocksInTheOrderHandedOver) {
  struct WorkerCase {
    const char* label;
    qint64 queuedBytes;
    std::vector<int> sizes;
  };
  const std::vector<WorkerCase> cases = {
      {"nothing", Sha256Worker::kDefaultQueuedBytes, {}},
      {"one block", Sha256Worker::kDefaultQueuedBytes, {5000}},
      {"many small blocks, few bytes may wait", 16, std::vector<int>(3000, 7)},
      {"blocks larger than may wait", 1000, {4096, 1, 65536, 3, 70000, 0, 12}},
  };
  for (const WorkerCase& c : cases) {
    SCOPED_TRACE(c.label);
    QByteArray all;
    Sha256Worker worker(c.queuedBytes);
    for (const int size : c.sizes) {
      QByteArray block(size, Qt::Uninitialized);
      for (int i = 0; i < size; ++i) block[i] = static_cast<char>((all.size() + i) * 31 + size);
      all += block;
      worker.add(block);
    }
    EXPECT_EQ(worker.finish(), FileHash::sha256(all));
  }
}

// Given a file, the worker writes every block there before hashing it: the file holds the bytes
// once finish() reports their hash, and a block that cannot be written fails the whole (as a
// download whose body cannot reach the disk fails). A thread that must not wait learns through
// onRoom() when blocks it held back may come.
TEST(Sha256WorkerTest, WritesTheBlocksToItsFileAndFailsWhenOneCannotBeWritten) {
  QTemporaryDir dir;
  const QByteArray first(70000, 'a');
  const QByteArray second(5000, 'b');
  {
    auto out = std::make_unique<QFile>(dir.filePath(QStringLiteral("body")));
    ASSERT_TRUE(out->open(QIODevice::ReadWrite));
    Sha256Worker worker(1000, std::move(out));
    std::atomic<int> rooms{0};
    worker.onRoom([&rooms] { ++rooms; });
    worker.add(first);
    worker.waitForRoom();
    EXPECT_TRUE(worker.hasRoom());
    worker.add(second);
    EXPECT_EQ(worker.finish(), FileHash::sha256(first + second));
    EXPECT_GE(rooms.load(), 1);
    QFile written(dir.filePath(QStringLiteral("body")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), first + second);
  }
  {
    auto readOnly = std::make_unique<QFile>(dir.filePath(QStringLiteral("body")));
    ASSERT_TRUE(readOnly->open(QIODevice::ReadOnly));
    Sha256Worker worker(Sha256Worker::kDefaultQueuedBytes, std::move(readOnly));
    worker.add(first);
    worker.add(second);
    EXPECT_EQ(worker.finish(), std::nullopt);
  }
}

}  // namespace
}  // namespace velmora
