#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QDialog>
#include <QList>
#include <QPromise>
#include <QRegion>

#include <qcoro/qcorotask.h>

#include "core/generated/app_localizations.h"
#include "modules/members/person_search/person_search_controller.h"
#include "modules/members/person_search/person_search_selection.h"

class QAction;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class PersonSearchHeader;
class PersonSearchMessage;
class PersonSearchResultTile;

// Opens the person search of the tenant over `context`'s window (not over the whole
// application) with the query prefilled, and completes with the chosen person's contact data, or
// with nothing when the dialog is closed without a choice. The provider scope is the one set on
// `context` or its ancestors.
QCoro::Task<std::optional<PersonSearchSelection>> showPersonSearchDialog(QWidget* context, QString initialQuery,
                                                                         int64_t tenantId);

// The modal person search: a search input and the hits of the quick person search below it. A
// tap on a hit loads the person's contact data and closes the dialog with them.
class PersonSearchDialog : public QDialog {
  Q_OBJECT
 public:
  // What the content area shows, in order of precedence.
  enum class Content { error, tooShort, loading, empty, results };

  PersonSearchDialog(PersonSearchController::Backend backend, const AppLocalizations* l10n,
                     const QString& initialQuery, QWidget* parent);
  ~PersonSearchDialog() override;

  // The chosen person once the dialog closed; nothing when it closed without a choice.
  QCoro::Task<std::optional<PersonSearchSelection>> result();

  PersonSearchController* controller() const { return controller_; }
  QLineEdit* input() const { return input_; }
  QAction* clearAction() const { return clear_; }
  QToolButton* closeButton() const;
  Content content() const { return content_; }
  // The message shown (error, hint, nothing found), else null.
  PersonSearchMessage* message() const { return message_; }
  QList<PersonSearchResultTile*> tiles() const { return tiles_; }
  QProgressBar* listProgress() const { return listProgress_; }

  // The width range for a window `windowWidth` wide: at least 520 (the window less 32 on windows
  // narrower than 560), at most 680.
  static std::pair<int, int> widthRange(int windowWidth);
  // The window's shape at `size`: a rectangle with corners rounded by kCornerRadius.
  static constexpr int kCornerRadius = 16;
  static QRegion roundedRegion(const QSize& size);

 public slots:
  // Every way out (a choice, the close button, Escape, the window's close) ends here and hides
  // the dialog; the caller gets nothing unless a person was chosen.
  void done(int code) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void showMessage(std::uint32_t icon, const QString& text);
  void rebuildTiles();
  void complete(std::optional<PersonSearchSelection> selection);
  void finish(std::optional<PersonSearchSelection> selection);

  const AppLocalizations* l10n_;
  PersonSearchController* controller_ = nullptr;
  PersonSearchHeader* header_ = nullptr;
  QLineEdit* input_ = nullptr;
  QAction* clear_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* messagePage_ = nullptr;
  QVBoxLayout* messageLayout_ = nullptr;
  PersonSearchMessage* message_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* listPage_ = nullptr;
  QProgressBar* listProgress_ = nullptr;
  QScrollArea* listScroll_ = nullptr;
  QList<PersonSearchResultTile*> tiles_;
  Content content_ = Content::tooShort;
  bool finished_ = false;
  std::shared_ptr<QPromise<std::optional<PersonSearchSelection>>> promise_;
};

}  // namespace velmora
