#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QStackedLayout;

namespace velmora {

class LoadFailurePanel;
class SuperTreeView;

// The body of a module's drawer: a progress indicator while its tree loads, a centred text (with a
// button to load again, where the drawer has one) when the load failed, and otherwise the tree. `treeName`
// and `messageName` name the tree and the text for the pages' tests and style sheets.
class TreeDrawer : public QWidget {
  Q_OBJECT
 public:
  TreeDrawer(const QString& treeName, const QString& messageName, QWidget* parent = nullptr);
  ~TreeDrawer() override;

  SuperTreeView* treeView() const { return tree_; }

 protected:
  // A drawer whose tree had the keyboard when it went (a route's page is built anew around a new
  // drawer) hands the keyboard to the next drawer shown, unless something else took it meanwhile.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

  void showBusy();
  // The text is shown as plain text.
  void showMessage(const QString& text);
  void showTree();
  // The load failed: the sentence and a button that calls `retry` (the caption in the shown
  // language; enabled unless a load still runs), in place of the tree, while the failure lasts.
  void showFailure(const QString& message, const QString& retryLabel, std::function<void()> retry,
                   bool retryEnabled = true);

  SuperTreeView* tree_ = nullptr;

 private:
  void noteKeyboard();
  void takeOverKeyboard();

  QStackedLayout* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  QLabel* message_ = nullptr;
  LoadFailurePanel* failure_ = nullptr;
  std::function<void()> retry_;
};

}  // namespace velmora
