/*
 * Builds the full-search page. createFullSearchPage checks the route's tenant against the session
 * and hosts either a FullResultView or a missing-tenant label. FullResultView redraws its scrolled
 * column from scratch in refresh, which its ConsumerBinding calls when the localizations, the
 * search input of its key or the theme change; refresh skips the redraw when all three equal what
 * it last drew. The state picks one face: spinner, failure panel with retry, placeholder before
 * the first search, a no-results message, or a heading over one SearchHitList per category group.
 * Opening a hit goes through SearchResultRoutes and the router.
 */
#include "modules/search/presentation/full_result_view.h"

#include "modules/documents/models/result_document_model.h"
#include "modules/events/models/result_appointment_model.h"

#include "modules/search/presentation/search_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/logging/app_logger.h"
#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/server_text.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/search/presentation/search_hit_list.h"
#include "modules/search/presentation/search_texts.h"
#include "modules/search/services/search_result_routes.h"
#include "platform/router/router.h"
#include "platform/state/provider_container.h"
#include "shared/theme/app_fonts.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

// The three named categories each have a glyph of their own; all breaks out of the switch and gets
// kSearchIcon.
std::uint32_t iconOf(SearchCategory category) {
  switch (category) {
    case SearchCategory::persons:
      return 0xE491;
    case SearchCategory::documents:
      return 0xE1BF;
    case SearchCategory::events:
      return 0xE23E;
    case SearchCategory::all:
      break;
  }
  return kSearchIcon;
}

// Plain text keeps server strings from being read as markup, and the object name is how the view's
// labels are told apart.
QLabel* namedLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// The missing-tenant text, in the language of the moment.
class MissingTenantLabel : public QLabel {
 public:
  // refresh is the binding's rebuild callback, so calling rebuild once the label is set up draws
  // its first text.
  MissingTenantLabel(platform::ProviderContainer* container, QWidget* parent)
      : QLabel(parent),
        binding_(
            this, [this] { refresh(); }, container) {
    setObjectName(QStringLiteral("fullSearchMissingTenant"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    binding_.rebuild();
  }

 private:
  // watch both reads the localizations and subscribes to them, so a language switch calls refresh
  // again; if the read throws, l10n stays null and SearchTexts falls back.
  void refresh() {
    const AppLocalizations* l10n = nullptr;
    try {
      l10n = binding_.watch(appLocalizationsProvider);
    } catch (...) {
      // No texts: the German ones.
    }
    setText(SearchTexts(l10n).missingTenant());
  }

  platform::ConsumerBinding binding_;
};

}  // namespace

// binding_.rebuild() comes last because refresh writes into content_ and column_, which exist only
// once the body has built them; column_ is the only layout refresh fills.
FullResultView::FullResultView(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent)
    : QWidget(parent),
      container_(container),
      tenantId_(tenantId),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("fullResultView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll_);
  content_ = new QWidget;
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(24, 20, 24, 20);
  column_->setSpacing(8);
  scroll_->setWidget(content_);
  binding_.rebuild();
}

// Example: query "  smith " gives "smith"; an empty query with the file-contents filter on
// "invoice" gives "invoice"; an empty query without that filter gives an empty term.
QString FullResultView::displayedTerm(const SearchInputState& state) {
  const QString query = state.query.trimmed();
  if (query.isEmpty() && state.isFileContentsFilterActive()) return state.fileContentsText();
  return query;
}

// Example: results [event, person, X, event], with X outside the fixed three, give persons
// [person], events [event, event], then X; documents has no entry and is left out, and null
// results are skipped.
std::vector<std::pair<SearchCategory, std::vector<ResultModelPtr>>> FullResultView::groupResults(
    const std::vector<ResultModelPtr>& results) {
  std::vector<SearchCategory> seen;
  std::map<SearchCategory, std::vector<ResultModelPtr>> byCategory;
  for (const ResultModelPtr& result : results) {
    if (!result) continue;
    // The count check must come before operator[], which would create the entry and hide the first
    // sighting.
    if (!byCategory.count(result->category)) seen.push_back(result->category);
    byCategory[result->category].push_back(result);
  }
  std::vector<SearchCategory> order{SearchCategory::persons, SearchCategory::documents,
                                    SearchCategory::events};
  for (SearchCategory category : seen)
    if (std::find(order.begin(), order.end(), category) == order.end()) order.push_back(category);
  std::vector<std::pair<SearchCategory, std::vector<ResultModelPtr>>> groups;
  for (SearchCategory category : order)
    if (auto it = byCategory.find(category); it != byCategory.end() && !it->second.empty())
      groups.emplace_back(category, it->second);
  return groups;
}

// Example: a 1200-pixel window gives 340, 1000 gives 300, 899 gives 260; the strip is 96 high from
// 900 up and 92 below.
int FullResultView::stripCardWidth(int windowWidth) {
  if (windowWidth >= 1200) return 340;
  if (windowWidth >= 900) return 300;
  return 260;
}

int FullResultView::stripHeight(int windowWidth) {
  return windowWidth >= 900 ? 96 : 92;
}

QString FullResultView::headingText() const {
  return heading_ ? heading_->text() : QString();
}

// With both labels present the hint follows the message on a second line; a null label adds
// nothing.
QString FullResultView::messageText() const {
  QString text = message_ ? message_->text() : QString();
  if (hint_) text += QLatin1Char('\n') + hint_->text();
  return text;
}

// The pointers are reset because emptySearchColumn only schedules the widgets for deletion; lists_
// must be emptied so resizeEvent does not touch lists about to be deleted.
void FullResultView::clearContent() {
  emptySearchColumn(column_);
  heading_ = nullptr;
  message_ = nullptr;
  hint_ = nullptr;
  lists_.clear();
  sectionTitles_.clear();
}

// The input is looked up under the router's current location, the layout mode and this view's
// tenant, so a different location or layout reads a different search input.
void FullResultView::refresh() {
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  const SearchTexts texts(l10n);
  const SearchInputKey key{
      SearchFamilyKey{platform::Router::of(this) ? platform::Router::of(this)->location() : QString(),
                      ContextExtensions::isDesktopLayout()},
      tenantId_};
  const platform::AsyncValue<SearchInputState> value = binding_.watch(inputSearchProvider(key));
  // Null when the provider is still loading or failed without a value.
  const SearchInputState* state = value.valueOrNull();
  // The icons take the theme's colours when drawn: a theme switch draws the page again.
  const int theme = static_cast<int>(binding_.watch(themeControllerProvider));
  // Nothing to redraw when the state, language and theme equal the last drawn ones and the column
  // already holds content; shown_ starts empty, so the first call always draws.
  if (state && shown_ && *shown_ == *state && shownL10n_ == l10n && shownTheme_ == theme &&
      column_->count() > 0)
    return;
  shownL10n_ = l10n;
  shownTheme_ = theme;
  clearContent();
  // The stretches above and below centre the bold message, and the optional hint under it,
  // vertically.
  const auto centred = [&](const QString& text, const QString& hint) {
    column_->addStretch(1);
    message_ = namedLabel(content_, QStringLiteral("fullResultMessage"));
    message_->setText(text);
    message_->setAlignment(Qt::AlignCenter);
    QFont font = message_->font();
    font.setBold(true);
    message_->setFont(font);
    column_->addWidget(message_);
    if (!hint.isEmpty()) {
      hint_ = namedLabel(content_, QStringLiteral("fullResultHint"));
      hint_->setText(hint);
      hint_->setAlignment(Qt::AlignCenter);
      column_->addWidget(hint_);
    }
    column_->addStretch(1);
  };
  // A failed search says so with a button that runs it again (the state's start once more when
  // even that failed).
  const auto failed = [&](bool started) {
    auto* failure = new LoadFailurePanel(content_);
    failure->setObjectName(QStringLiteral("fullResultFailure"));
    failure->setTexts(texts.loadFailed(), l10n ? l10n->loadRetry() : QStringLiteral("Erneut versuchen"));
    // Captures by value because the slot runs after refresh has returned. Queued, so the provider
    // is invalidated or the search resubmitted only after the panel's signal has returned, not
    // while the panel is still emitting.
    connect(
        failure, &LoadFailurePanel::retryRequested, this,
        [container = container_, key, started] {
          // Without a started state the provider itself failed, so invalidating it runs it again;
          // otherwise the state holds an error and its notifier resubmits the search, the returned
          // task being dropped.
          if (!started) {
            container->invalidate(inputSearchProvider(key));
            return;
          }
          auto task = container->notifier(inputSearchProvider(key)).submitSearch(false);
          (void)task;
        },
        Qt::QueuedConnection);
    column_->addWidget(failure, 1);
  };
  // No state: an error gets the failure panel with the invalidating retry, otherwise the provider
  // is still loading; shown_ is reset so whichever state arrives next is drawn.
  if (!state) {
    shown_.reset();
    if (value.hasError()) {
      failed(false);
    } else {
      column_->addStretch(1);
      auto* spinner = new QProgressBar(content_);
      spinner->setObjectName(QStringLiteral("fullResultSpinner"));
      // A range of 0 to 0 turns the QProgressBar into a busy indicator with no progress value.
      spinner->setRange(0, 0);
      spinner->setTextVisible(false);
      spinner->setFixedWidth(120);
      column_->addWidget(spinner, 0, Qt::AlignCenter);
      column_->addStretch(1);
    }
    return;
  }
  // Recorded before the branches so every face of this state, spinner and error included, is
  // skipped on an unchanged refresh.
  shown_ = *state;
  if (state->isLoading) {
    column_->addStretch(1);
    auto* spinner = new QProgressBar(content_);
    spinner->setObjectName(QStringLiteral("fullResultSpinner"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    column_->addWidget(spinner, 0, Qt::AlignCenter);
    column_->addStretch(1);
    return;
  }
  if (state->errorMessage) {
    failed(true);
    return;
  }
  // Before any committed search the page shows a placeholder: large search icon, a title scaled by
  // 1.3 and a hint.
  if (!state->hasCommittedSearch) {
    auto* icon = new QLabel(content_);
    icon->setPixmap(
        AppIcons::pixmap(kSearchIcon, 48, currentTheme().colorScheme.onSurface, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column_->addStretch(1);
    column_->addWidget(icon);
    message_ = namedLabel(content_, QStringLiteral("fullResultMessage"));
    message_->setText(texts.generalSearch());
    message_->setAlignment(Qt::AlignCenter);
    QFont font = message_->font();
    font.setBold(true);
    message_->setFont(AppFonts::scaled(font, 1.3));
    column_->addWidget(message_);
    hint_ = namedLabel(content_, QStringLiteral("fullResultHint"));
    hint_->setText(texts.generalSearchHint());
    hint_->setAlignment(Qt::AlignCenter);
    column_->addWidget(hint_);
    column_->addStretch(1);
    return;
  }
  const QString term = shownServerText(displayedTerm(*state));
  // An empty result of a file-contents search gets its own text and no hint.
  if (state->inlineResults.empty()) {
    if (state->isFileContentsFilterActive()) {
      centred(texts.noDocumentContent(), QString());
    } else {
      centred(texts.noResults(), texts.tryAnotherKeyword());
    }
    return;
  }
  // Grouped when no category or all is selected; otherwise one flat list with the category named
  // in the heading.
  const bool grouped = !state->selectedCategory || *state->selectedCategory == SearchCategory::all;
  heading_ = namedLabel(content_, QStringLiteral("fullResultHeading"));
  // The heading stays on one line and carries the full text as tooltip, escaped so the tooltip
  // shows it as plain text.
  heading_->setWordWrap(false);
  QFont headingFont = heading_->font();
  headingFont.setBold(true);
  heading_->setFont(AppFonts::scaled(headingFont, 1.3));
  const QString headingText = grouped ? texts.resultsFor(term)
                                      : texts.categoryFor(texts.sectionTitle(*state->selectedCategory), term);
  heading_->setText(headingText);
  heading_->setToolTip(headingText.toHtmlEscaped());
  column_->addWidget(heading_);

  const int windowWidth = window() ? window()->width() : width();
  // Persons become a horizontal strip of fixed strip height; other categories a vertical list as
  // tall as all its rows, so the page's scroll area scrolls instead of the list. The ignored
  // horizontal policy and zero minimum width let the column be narrower than the cards.
  const auto addList = [&](SearchCategory category, std::vector<ResultModelPtr> hits) {
    const bool horizontal = category == SearchCategory::persons;
    auto* list = new SearchHitList(
        horizontal ? SearchHitList::Layout::horizontal : SearchHitList::Layout::vertical, content_);
    list->setObjectName(QStringLiteral("fullResultList_%1").arg(searchCategoryName(category)));
    list->setCards(true);
    list->setCardWidth(stripCardWidth(windowWidth));
    list->setHits(std::move(hits));
    list->setFixedHeight(horizontal ? stripHeight(windowWidth) : list->contentHeight());
    list->setMinimumWidth(0);
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    list->setOnOpen([this](const ResultModel& result) { openResult(result); });
    column_->addWidget(list);
    lists_.push_back(list);
  };
  if (grouped) {
    // The 20-pixel gap goes only between groups, never above the first.
    bool first = true;
    for (auto& [category, hits] : groupResults(state->inlineResults)) {
      if (!first) column_->addSpacing(20);
      first = false;
      auto* header = new QWidget(content_);
      auto* row = new QHBoxLayout(header);
      row->setContentsMargins(0, 0, 0, 0);
      auto* icon = new QLabel(header);
      icon->setPixmap(
          AppIcons::pixmap(iconOf(category), 20, currentTheme().colorScheme.onSurface, devicePixelRatioF()));
      row->addWidget(icon);
      QLabel* title = namedLabel(header, QStringLiteral("fullResultSection"));
      title->setText(texts.sectionTitle(category));
      QFont font = title->font();
      font.setBold(true);
      title->setFont(font);
      row->addWidget(title, 1);
      column_->addWidget(header);
      // sectionTitles_ runs parallel to lists_ in grouped mode and stays empty for a flat list.
      sectionTitles_.push_back(texts.sectionTitle(category));
      addList(category, hits);
    }
  } else {
    addList(*state->selectedCategory, state->inlineResults);
  }
  // The trailing stretch keeps short content at the top of the page.
  column_->addStretch(1);
}

void FullResultView::openResult(const ResultModel& result) {
  const std::optional<QString> location = SearchResultRoutes::routeForResult(result, tenantId_);
  // A hit without a route is logged and otherwise ignored.
  if (!location) {
    AppLogger::info(QStringLiteral("Keine Route für Suchresultat: ") + result.title,
                    LogArgs{{}, QStringLiteral("FullResultView")});
    return;
  }
  platform::Router* router = platform::Router::of(this);
  if (!router) return;
  // A document or an appointment travels with its location: the documents tab shows it in its
  // folder, the calendar its day with the appointment opened.
  if (const auto* document = dynamic_cast<const ResultDocumentModel*>(&result))
    router->push(*location, QVariant::fromValue(document->model()));
  else if (const auto* appointment = dynamic_cast<const ResultAppointmentModel*>(&result))
    router->push(*location, QVariant::fromValue(appointment->model));
  else
    router->push(*location);
}

void FullResultView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape is consumed only when the router could pop a route; otherwise it goes on to the
    // default handling.
    if (platform::Router* router = platform::Router::of(this); router && router->pop()) {
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void FullResultView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int windowWidth = window() ? window()->width() : width();
  // Only horizontal strips depend on the window width; vertical lists keep the height set from
  // their content.
  for (SearchHitList* list : lists_) {
    if (list->layout() != SearchHitList::Layout::horizontal) continue;
    list->setCardWidth(stripCardWidth(windowWidth));
    list->setFixedHeight(stripHeight(windowWidth));
  }
}

QWidget* createFullSearchPage(platform::ProviderContainer* container,
                              const std::optional<QString>& tenantText) {
  // Without a parsed id the tenant stays 0 and the page shows the missing-tenant text.
  const std::optional<int64_t> parsed = SearchResultRoutes::parseTenantId(tenantText);
  // Only a tenant of the session; 0 stands for none (tenant ids are positive).
  int64_t tenant = 0;
  if (parsed) {
    // read, not watch: the tenant is checked once when the page is built, and a session that is
    // not loaded yet leaves the tenant at 0.
    const platform::AsyncValue<SessionModel> session = container->read(sessionManagerProvider);
    const SessionModel* model = session.valueOrNull();
    if (model && std::find(model->tenantIds.begin(), model->tenantIds.end(), *parsed) != model->tenantIds.end())
      tenant = *parsed;
  }
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("fullSearchPage"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  if (tenant != 0) {
    column->addWidget(new FullResultView(container, tenant, page));
    return page;
  }
  column->addWidget(new MissingTenantLabel(container, page));
  return page;
}

}  // namespace velmora
