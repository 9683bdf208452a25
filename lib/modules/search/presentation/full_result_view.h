#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/generated/app_localizations.h"
#include "modules/search/state/search_input_notifier.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class SearchHitList;

// The full result page of a search over all categories: the term as heading and the hits grouped
// by category (persons as a horizontal strip of cards, documents and appointments as lists), or
// with one category selected its hits flat; a placeholder before the first search, a spinner
// while it runs and a text when it found nothing or failed. A click or Enter on a hit opens it in
// its module; Escape goes back.
class FullResultView : public QWidget {
  Q_OBJECT
 public:
  FullResultView(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent = nullptr);

  // The texts shown (heading, placeholder, messages), for tests and screen readers.
  QString headingText() const;
  QString messageText() const;
  // The lists in order, and the section titles above them (empty for a flat list).
  std::vector<SearchHitList*> lists() const { return lists_; }
  std::vector<QString> sectionTitles() const { return sectionTitles_; }

  // The term of the state: its query trimmed, or the file-contents text when the query is empty
  // and that filter is active.
  static QString displayedTerm(const SearchInputState& state);
  // The hits grouped: persons, documents, events, then any other category in first-seen order;
  // empty groups left out.
  static std::vector<std::pair<SearchCategory, std::vector<ResultModelPtr>>> groupResults(
      const std::vector<ResultModelPtr>& results);
  // The card width of the persons' strip for a window width (340, 300, 260) and its height.
  static int stripCardWidth(int windowWidth);
  static int stripHeight(int windowWidth);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void openResult(const ResultModel& result);
  void clearContent();

  platform::ProviderContainer* container_;
  int64_t tenantId_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QLabel* heading_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* hint_ = nullptr;
  std::vector<SearchHitList*> lists_;
  std::vector<QString> sectionTitles_;
  std::optional<SearchInputState> shown_;
  const AppLocalizations* shownL10n_ = nullptr;
  int shownTheme_ = -1;
  platform::ConsumerBinding binding_;
};

// The page at "/fullsearch": the full result view of the route's tenant ("tenantId"), or the
// missing-tenant text when the route names none, one that is not a number, or a tenant the
// session does not permit.
QWidget* createFullSearchPage(platform::ProviderContainer* container,
                              const std::optional<QString>& tenantText);

}  // namespace velmora
