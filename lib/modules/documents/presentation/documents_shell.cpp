/*
 * Sets up the documents tab's routes and its main view. "/documents" builds a root DocumentsShell.
 * The shell watches the session and the tenant's result list and shows a blank page, an empty
 * placeholder or a pick-a-document hint. "/documents/:id/:ext" parses the location into
 * DocumentDetailArgs and builds a DocumentsDetailRoutePage. Depending on the window's width, that
 * page either puts the preview pane inside a non-root shell within the frame or shows the pane
 * alone, and it rebuilds when the width crosses the breakpoint. Building a detail also starts
 * revealDocument, which selects the document's folder in the tree and the document in the result
 * list.
 */
#include "modules/documents/presentation/documents_shell.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "modules/documents/presentation/command_bar/document_command_bars.h"
#include "modules/documents/presentation/drawer/document_drawer.h"
#include "modules/documents/presentation/drawer/document_tree_ui_provider.h"
#include "modules/documents/presentation/preview/document_preview_pane.h"
#include "modules/documents/presentation/results/document_result_view.h"
#include "modules/documents/presentation/results/document_result_view_provider.h"
#include "modules/documents/services/document_app.h"
#include "platform/router/router.h"
#include "platform/state/binding_hold.h"
#include "platform/state/provider_container.h"
#include "platform/state/scope_handle.h"
#include "shared/layout/empty_selection_placeholder.h"

namespace velmora {

namespace {

// The icon shared by the empty placeholder and the select hint.
constexpr char32_t kPlaceholderIcon = 0xF12D;

// localizedText picks one of the German, English, French and Italian texts from l10n; refresh
// calls this again when the language changes.
QString selectTitle(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Kein Dokument ausgewählt."),
                       QStringLiteral("No document selected."), QStringLiteral("Aucun document sélectionné."),
                       QStringLiteral("Nessun documento selezionato."));
}

QString selectMessage(const AppLocalizations& l10n) {
  return localizedText(l10n, QStringLiteral("Wählen Sie links ein Dokument aus."),
                       QStringLiteral("Select a document on the left."),
                       QStringLiteral("Sélectionnez un document à gauche."),
                       QStringLiteral("Seleziona un documento a sinistra."));
}

// The detail of the route's document: its preview, for the active tenant.
// A document opened from elsewhere (a search hit) shows where it lies: its folder chosen in the
// tree and the document in the folder's list, as the user's clicks would leave them.
QCoro::Task<void> revealDocument(platform::ProviderContainer* container, int64_t tenantId,
                                 DocumentModel document) {
  // The handle is taken before the await: if the container is gone by the time the tree has
  // loaded, scope.container() gives null and nothing is revealed.
  const platform::ScopeHandle scope(container);
  try {
    // Waits until the tenant's tree has loaded; if loading fails, the reveal is dropped quietly
    // and the preview stays as it is.
    co_await container->future(documentTreeUiProvider(tenantId));
  } catch (...) {
    co_return;
  }
  platform::ProviderContainer* live = scope.container();
  // The user may have switched tenant while the tree loaded; another tenant's tree and list are
  // then left alone.
  if (!live || readActiveTenantId(*live) != tenantId) co_return;
  const auto tree = live->read(documentTreeUiProvider(tenantId));
  const DocumentTreeUiState* state = tree.valueOrNull();
  // The folder counts as shown only when the tree already has exactly that folder selected, so a
  // click-made selection is not revealed a second time.
  const bool shown = state && state->selectedNodeType == DocumentTreeNodeType::folder &&
                     state->selectedNodeId == document.folderId;
  // When revealFolder reports failure (false), the list selection is left untouched, so the list
  // never selects a document whose folder the tree does not show.
  if (!shown && !live->notifier(documentTreeUiProvider(tenantId)).revealFolder(document.folderId)) co_return;
  const std::optional<ResultDocumentModel> selected =
      live->read(documentResultListSelectionProvider(tenantId));
  // The selection is only set when it differs, so opening the row the user just clicked does not
  // select it again.
  if (!selected || selected->model().id != document.id)
    live->notifier(documentResultListSelectionProvider(tenantId))
        .selectResult(ResultDocumentModel::fromModel(document));
}

// The pane is filled at once from the route; the tree and list reveal runs in the background and
// does not delay the detail.
QWidget* buildDetail(const DocumentDetailArgs& args, platform::ProviderContainer* container) {
  auto* pane = new DocumentPreviewPane(*container);
  const int64_t tenantId = readActiveTenantId(*container);
  pane->showDocument(tenantId, args.document, args.documentId, args.ending, args.contentType);
  // The reveal needs the model carried by the navigation, a real folder and an active tenant; a
  // detail opened from a bare id in the location only shows the preview.
  if (args.document && args.document->folderId != 0 && tenantId != 0) {
    // The task is not awaited: buildDetail returns the pane while the reveal waits for the tree.
    auto task = revealDocument(container, tenantId, *args.document);
    (void)task;
  }
  return pane;
}

// The list selection is cleared first, so the list shown after leaving has no row still marked as
// open.
void leaveDetail(QWidget* from, platform::ProviderContainer* container) {
  const auto session = container->read(sessionManagerProvider);
  if (const auto* value = session.valueOrNull(); value && value->activeTenantId != 0)
    container->notifier(documentResultListSelectionProvider(value->activeTenantId)).clear();
  platform::Router* router = platform::Router::of(from);
  if (!router) return;
  // The router only navigates when it is not already on the list, which avoids a second navigation
  // to the same location.
  const QString list = router->namedLocation(QStringLiteral("documents_result"));
  if (router->location() != list) router->go(list);
}

}  // namespace

// The ending is compared in lower case, so "JPG" and "jpeg" both give "image/jpeg"; an empty or
// unknown ending gives "application/octet-stream".
QString documentContentTypeForEnding(const QString& ending) {
  const QString lower = ending.toLower();
  if (lower == QLatin1String("png")) return QStringLiteral("image/png");
  if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
  if (lower == QLatin1String("gif")) return QStringLiteral("image/gif");
  if (lower == QLatin1String("webp")) return QStringLiteral("image/webp");
  if (lower == QLatin1String("bmp")) return QStringLiteral("image/bmp");
  if (lower == QLatin1String("pdf")) return QStringLiteral("application/pdf");
  return QStringLiteral("application/octet-stream");
}

DocumentDetailArgs DocumentDetailArgs::fromRoute(const platform::RouteState& state) {
  DocumentDetailArgs args;
  args.ending = state.pathParameters.value(QStringLiteral("ext"));
  const QString ct = state.queryParameters.value(QStringLiteral("ct"));
  // An explicit "ct" query parameter wins over the ending; for example "/documents/42/pdf" without
  // "ct" gets "application/pdf".
  args.contentType = ct.isEmpty() ? documentContentTypeForEnding(args.ending) : ct;
  bool ok = false;
  // A non-numeric id such as "abc" fails the base-10 parse and becomes 0.
  const qlonglong id = state.pathParameters.value(QStringLiteral("id")).toLongLong(&ok, 10);
  args.documentId = ok ? id : 0;
  // Both checks are needed, so only a value stored exactly as a DocumentModel is taken, not
  // another type that merely converts to it.
  if (state.extra.canConvert<DocumentModel>() &&
      state.extra.metaType() == QMetaType::fromType<DocumentModel>())
    args.document = state.extra.value<DocumentModel>();
  return args;
}

DocumentsShell::DocumentsShell(QWidget* child, bool isRoot, platform::ProviderContainer* container,
                               QWidget* parent)
    : QWidget(parent),
      child_(child),
      isRoot_(isRoot),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("documentsShell"));
  // Stack order: blank no-tenant page, empty placeholder, select hint, then the child when there
  // is one; refresh switches between them.
  stack_ = new QStackedLayout(this);
  noTenant_ = new QWidget(this);
  stack_->addWidget(noTenant_);
  // The language is read once here only to give the hint its first text; refresh keeps it up to
  // date afterwards.
  const AppLocalizations& l10n = *container->read(appLocalizationsProvider);
  empty_ = new EmptySelectionPlaceholder({.icon = kPlaceholderIcon, .compact = true, .maxWidth = 520}, this);
  empty_->setObjectName(QStringLiteral("documentsEmptyPlaceholder"));
  stack_->addWidget(empty_);
  selectHint_ = new EmptySelectionPlaceholder({.icon = kPlaceholderIcon,
                                               .title = selectTitle(l10n),
                                               .message = selectMessage(l10n),
                                               .compact = false,
                                               .maxWidth = 520},
                                              this);
  selectHint_->setObjectName(QStringLiteral("documentsSelectPlaceholder"));
  stack_->addWidget(selectHint_);
  // A root shell has no child, so it can only show the three placeholders.
  if (child_) stack_->addWidget(child_);
  // The first rebuild runs refresh, so the right page is chosen before the shell is first shown.
  binding_.rebuild();
}

void DocumentsShell::refresh() {
  // Watching the localizations reruns refresh on a language change and updates the hint's labels
  // in place.
  const AppLocalizations& l10n = *binding_.watch(appLocalizationsProvider);
  auto* hint = static_cast<EmptySelectionPlaceholder*>(selectHint_);
  if (hint->titleLabel()) hint->titleLabel()->setText(selectTitle(l10n));
  if (hint->messageLabel()) hint->messageLabel()->setText(selectMessage(l10n));
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* value = session.valueOrNull();
  // With no session yet, a session error or no active tenant (0), the blank page is shown.
  if (!value || session.hasError() || value->activeTenantId == 0) {
    stack_->setCurrentWidget(noTenant_);
    return;
  }
  // When the tenant's result list has no results, the compact placeholder is shown, whether the
  // shell is root or detail.
  if (!binding_.watch(documentResultListHasResultsProvider(value->activeTenantId))) {
    stack_->setCurrentWidget(empty_);
  } else if (isRoot_ || !child_) {
    stack_->setCurrentWidget(selectHint_);
  } else {
    stack_->setCurrentWidget(child_);
  }
}

DocumentsDetailRoutePage::DocumentsDetailRoutePage(std::function<QWidget*()> detail,
                                                   ModuleDescriptor::FrameFactory frame,
                                                   platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent), detail_(std::move(detail)), frame_(std::move(frame)), container_(container) {
  setObjectName(QStringLiteral("documentsDetailRoute"));
  // Click focus lets a click on the page give it focus, so Escape reaches keyPressEvent.
  setFocusPolicy(Qt::ClickFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The layout starts empty; follow adds the content on the first show.
  column->setSpacing(0);
}

void DocumentsDetailRoutePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page follows the width when it is shown, because only then is it placed in its final
  // window.
  follow();
}

void DocumentsDetailRoutePage::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape leaves the detail; Escape with modifiers and all other keys go on to
  // QWidget.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    leaveDetail(this, container_);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool DocumentsDetailRoutePage::eventFilter(QObject* watched, QEvent* event) {
  // Resizes of the watched window are only observed; the base result is returned, so the window
  // still gets the event.
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) follow();
  return QWidget::eventFilter(watched, event);
}

void DocumentsDetailRoutePage::follow() {
  QWidget* top = window();
  // When the page has moved to another window, the filter moves with it; the page never filters
  // itself when it is its own window.
  if (top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top && top != this) top->installEventFilter(this);
  }
  // The window's width decides (isRoot is false here): for example 899 shows the detail alone,
  // while 900 puts it inside a shell.
  const bool wide = DocumentsLayout::showsShell(top ? top->width() : width(), false);
  // wide_ starts empty, so the first call always builds; later calls rebuild only when the side of
  // the breakpoint changes.
  if (wide_ == wide && content_) return;
  wide_ = wide;
  // Both layouts get a new detail from the factory, so each switch builds a fresh preview pane and
  // starts revealDocument again.
  if (content_) platform::deleteLaterQuietly(content_);
  QWidget* detail = detail_();
  content_ = wide ? frame_(new DocumentsShell(detail, false, container_)) : detail;
  layout()->addWidget(content_);
  // The page takes focus when nothing visible holds it or when the focus holder contains this
  // page, so Escape keeps working without stealing focus from a visible widget.
  if (QWidget* focus = top ? top->focusWidget() : nullptr;
      !focus || !focus->isVisible() || focus->isAncestorOf(this))
    setFocus(Qt::OtherFocusReason);
}

std::vector<platform::Route> documentRoutes(platform::ProviderContainer* container,
                                            const ModuleDescriptor::FrameFactory& frame) {
  using platform::Route;
  // The names "documents_result" and "documents_detail" are what namedLocation looks up, for
  // example in leaveDetail.
  return {
      Route::page(
          QStringLiteral("/documents"),
          [container, frame](const platform::RouteState&) -> QWidget* {
            return frame(new DocumentsShell(nullptr, true, container));
          },
          QStringLiteral("documents_result")),
      Route::page(
          QStringLiteral("/documents/:id/:ext"),
          [container, frame](const platform::RouteState& state) -> QWidget* {
            // The location is parsed once and captured by value, so every rebuild in follow shows
            // the same document.
            const DocumentDetailArgs args = DocumentDetailArgs::fromRoute(state);
            return new DocumentsDetailRoutePage([args, container] { return buildDetail(args, container); },
                                                frame, container);
          },
          QStringLiteral("documents_detail")),
  };
}

ModuleDescriptor documentsModule() {
  ModuleDescriptor module;
  module.core = documentsModuleCore();
  module.tab = AppTabId::documents;
  // The branch index comes from the tab table entry for the documents tab, so the two stay in
  // step.
  module.branchIndex = tabById(AppTabId::documents).branchIndex;
  module.routes = &documentRoutes;
  module.tabStaysInPage = true;
  module.views.drawer = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new DocumentDrawer(container);
  };
  module.views.drawerCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new DocumentCommandBar(container, true);
  };
  module.views.mainCommandBar = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new DocumentCommandBar(container, false);
  };
  module.views.resultView = [](platform::ProviderContainer* container, int64_t) -> QWidget* {
    return new DocumentResultView(container);
  };
  module.onActivated = [](platform::ProviderContainer* container, int64_t tenantId) {
    // Reading the tree state creates it when it does not exist yet.
    (void)container->read(documentTreeUiProvider(tenantId));
  };
  return module;
}

}  // namespace velmora
