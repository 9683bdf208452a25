#pragma once
// The documents tab with what the administration dialogs need: the tree's context menu, the
// dialogs by name, grid rows by their name, answers for confirmations and what reached the fake
// backend.

#include <deque>

#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "documents_app_fixture.h"
#include "modules/documents/presentation/folder_rights/folder_rights_content.h"
#include "shared/virtual_timers.h"

namespace velmora::test {

class DocumentsAdminFixture : public DocumentsAppFixture {
 protected:
  void SetUp() override {
    DocumentsAppFixture::SetUp();
    // Confirmations are answered from the queue; other dialogs are left to the test.
    AppDialog::setResponder([this](AppDialog* dialog) {
      ++dialogsShown_;
      if (answers_.empty()) return;
      if (QAbstractButton* button = dialog->button(answers_.front())) {
        answers_.pop_front();
        ++answered_;
        button->click();
      }
    });
  }

  // The documents tab; messages stay until the test moves the message timers on.
  void openDocuments() {
    DocumentsAppFixture::openDocuments();
    container().notifier(appMessageBusProvider).setTimers(messageTimers_);
  }

  void answer(const QString& button) { answers_.push_back(button); }

  static FolderRightsContent* rights() {
    AppDialog* dialog = dialogNamed(QStringLiteral("folderRightsAppDialog"));
    return dialog ? dialog->findChild<FolderRightsContent*>() : nullptr;
  }
  // Waits for the permissions dialog with its users and roles.
  ::testing::AssertionResult rightsShown() {
    if (!pumpUntil(
            [] {
              return rights() && rights()->userGrid()->isVisible() &&
                     rights()->userGrid()->model()->rowCount() > 0;
            },
            10000))
      return ::testing::AssertionFailure() << "no permissions dialog with rows";
    return ::testing::AssertionSuccess();
  }
  static int gridRow(QTableView* grid, const QString& name) {
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      if (grid->model()->index(row, 0).data().toString() == name) return row;
    return -1;
  }
  static bool ticked(QTableView* grid, const QString& name, int column) {
    const int row = gridRow(grid, name);
    return row >= 0 && grid->model()->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  }
  // Flags of a row as the grid shows them: "r", "w", "a" for each ticked box.
  static QString shownRights(QTableView* grid, const QString& name) {
    QString flags;
    if (ticked(grid, name, 1)) flags += QLatin1Char('r');
    if (ticked(grid, name, 2)) flags += QLatin1Char('w');
    if (grid->model()->columnCount() > 3 && ticked(grid, name, 3)) flags += QLatin1Char('a');
    return flags;
  }
  // Goes to the cell with a click and flips its box with the space bar, as a user does.
  void flip(QTableView* grid, const QString& name, int column) {
    const int row = gridRow(grid, name);
    ASSERT_GE(row, 0) << name.toStdString();
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).topLeft() + QPoint(2, 2));
    ASSERT_EQ(grid->currentIndex(), index);
    QTest::keyClick(grid, Qt::Key_Space);
  }
  void showTab(QTabWidget* tabs, int index) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index);
  }
  QPushButton* rightsButton(const char* name) {
    return rights() ? rights()->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
  }
  bool hasMessage(AppMessageType type, const QString& text) {
    for (const AppMessage& message : container().read(appMessageBusProvider))
      if (message.type == type && message.message == text) return true;
    return false;
  }
  QString messageTexts() {
    QStringList texts;
    for (const AppMessage& message : container().read(appMessageBusProvider)) texts << message.message;
    return texts.join(QLatin1Char('|'));
  }
  template <class M>
  std::vector<std::pair<communicator::ProtoOperation, M>> commands(communicator::ProtoAction action) {
    std::vector<std::pair<communicator::ProtoOperation, M>> sent;
    for (const fake::RecordedCall& call : backend().recorder().callsWithAction(action)) {
      M message;
      if (call.command && proto::tryUnpackInto(call.command->data(), &message))
        sent.emplace_back(call.command->operation(), message);
    }
    return sent;
  }

  std::shared_ptr<VirtualTimers> messageTimers_ = std::make_shared<VirtualTimers>();
  std::deque<QString> answers_;
  int dialogsShown_ = 0;
};

}  // namespace velmora::test
