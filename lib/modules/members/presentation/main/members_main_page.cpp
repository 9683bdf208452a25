/*
 * Shows one person's detail page: it watches the session, the language and the person's detail
 * state, and shows a spinner, a load failure with a retry, or a tab bar over a stack of six tabs
 * in which only the first tab holds data. The desktop layout puts the household's fields above the
 * tabs and a vertical list of household members beside the chosen member's fields; the narrow
 * layout has a back bar and a horizontal member list above the household's field sections.
 * showState compares each new state with the one shown: it skips an equal state and, when only the
 * chosen household member differs, rebuilds just the people tab. currentTab_ keeps the open tab
 * across full rebuilds.
 */
#include "modules/members/presentation/main/members_main_page.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/extensions/context_extensions.h"
#include "core/providers/app_localizations_provider.h"
#include "core/session/providers/session_manager_provider.h"
#include "core/store/store_provider.h"
#include "core/utils/app_time.h"
#include "core/utils/localized_text.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "modules/members/helpers/person_field_generator.h"
#include "modules/members/presentation/main/persons_list_widget.h"
#include "modules/members/presentation/widgets/field_grid_builder.h"
#include "modules/members/presentation/widgets/field_section_builder.h"
#include "platform/router/router.h"
#include "shared/theme/app_icons.h"

namespace velmora {

namespace {

// The four labels are German, English, French and Italian in that order, the order membersText
// hands them to localizedText.
struct MembersTab {
  const char* de;
  const char* en;
  const char* fr;
  const char* it;
  char32_t icon;
  // The "not available yet" text of the tab; null for the people tab.
  const char* const* pending;
};

// Each pending text array holds the same four languages in the same order.
const char* const kGroupPending[] = {"Der Gruppenbereich ist noch nicht verfügbar.",
                                     "The group section is not available yet.",
                                     "La section des groupes n’est pas encore disponible.",
                                     "La sezione dei gruppi non è ancora disponibile."};
const char* const kJournalPending[] = {"Der Journalbereich ist noch nicht verfügbar.",
                                       "The journal section is not available yet.",
                                       "La section du journal n’est pas encore disponible.",
                                       "La sezione del diario non è ancora disponibile."};
const char* const kDocumentPending[] = {"Der Dokumentenbereich ist noch nicht verfügbar.",
                                        "The documents section is not available yet.",
                                        "La section des documents n’est pas encore disponible.",
                                        "La sezione dei documenti non è ancora disponibile."};
const char* const kHistoryPending[] = {"Der Historienbereich ist noch nicht verfügbar.",
                                       "The history section is not available yet.",
                                       "La section de l’historique n’est pas encore disponible.",
                                       "La sezione della cronologia non è ancora disponibile."};
const char* const kMutationPending[] = {"Der Mutationsbereich ist noch nicht verfügbar.",
                                        "The changes section is not available yet.",
                                        "La section des modifications n’est pas encore disponible.",
                                        "La sezione delle modifiche non è ancora disponibile."};

// The order fixes the tab indexes: index 0 must stay the people tab, because showState swaps only
// the widget at index 0 when another member is chosen.
const MembersTab kMembersTabs[MembersMain::kTabCount] = {
    {"Personen", "People", "Personnes", "Persone", 0xE497, nullptr},
    {"Gruppe", "Group", "Groupe", "Gruppo", 0xF0DB, kGroupPending},
    {"Journal", "Journal", "Journal", "Diario", 0xF1C2, kJournalPending},
    {"Dokumente", "Documents", "Documents", "Documenti", 0xEFAE, kDocumentPending},
    {"Historie", "History", "Historique", "Cronologia", 0xE314, kHistoryPending},
    {"Mutationen", "Changes", "Modifications", "Modifiche", 0xE630, kMutationPending},
};

// texts must hold four entries in the de, en, fr, it order.
QString membersText(const AppLocalizations& l10n, const char* const texts[4]) {
  return localizedText(l10n, QString::fromUtf8(texts[0]), QString::fromUtf8(texts[1]), QString::fromUtf8(texts[2]),
                       QString::fromUtf8(texts[3]));
}

// Plain text format, so the label never reads its text as markup.
QLabel* membersCentredText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QFrame* membersDivider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

}  // namespace

// binding_ is initialised last; the first refresh runs only once layout_ exists, since every view
// is added to it.
MembersMain::MembersMain(int64_t personId, std::optional<QString> displayName, int64_t tenantId,
                         platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent),
      personId_(personId),
      displayName_(std::move(displayName)),
      tenantId_(tenantId),
      container_(container),
      binding_(this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("membersMain"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  binding_.rebuild();
}

QString MembersMain::title() const {
  // A name given at creation wins; otherwise the localised prefix and the id, e.g. "Person #42" in
  // German or English, "Personne n° 42" in French.
  if (displayName_) return *displayName_;
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  return localizedText(l10n, QStringLiteral("Person #"), QStringLiteral("Person #"), QStringLiteral("Personne n° "),
                       QStringLiteral("Persona n. ")) +
         QString::number(personId_);
}

void MembersMain::showMessage(const QString& text, bool busy) {
  // Resetting shown_ makes the next state a full rebuild. tabBar_ and tabs_ are cleared because
  // they belong to the old body, which deleteLater removes after this event; showState's
  // member-only path needs tabs_ and so is not taken.
  shown_.reset();
  if (body_) body_->deleteLater();
  tabBar_ = nullptr;
  tabs_ = nullptr;
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  if (busy) {
    column->addStretch(1);
    // In the busy case the text is not shown.
    column->addWidget(new CircularProgressIndicator(32, body_), 0, Qt::AlignCenter);
    column->addStretch(1);
  } else {
    auto* label = membersCentredText(text, body_);
    label->setObjectName(QStringLiteral("membersMainMessage"));
    column->addWidget(label);
  }
  layout_->addWidget(body_);
}

void MembersMain::showLoadFailure() {
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  shown_.reset();
  if (body_) body_->deleteLater();
  tabBar_ = nullptr;
  tabs_ = nullptr;
  auto* failure = new LoadFailurePanel(this);
  // The page shows one person: it names that person's data, not the whole module.
  failure->setTexts(localizedText(l10n, QStringLiteral("Personendaten konnten nicht geladen werden."),
                                  QStringLiteral("The person data could not be loaded."),
                                  QStringLiteral("Les données de la personne n’ont pas pu être chargées."),
                                  QStringLiteral("Non è stato possibile caricare i dati della persona.")),
                    l10n.loadRetry());
  // The retry captures the container and the key by value, not this page, so it still works after
  // the page has rebuilt its body.
  connect(failure, &LoadFailurePanel::retryRequested, this,
          [container = container_, key = MembersMainKey{personId_, tenantId_}] {
            // The session keeps the fields it read for every later page, and a read that failed
            // as well: that one is read again with the person.
            if (container->read(viewFieldsProvider).hasError()) container->invalidate(viewFieldsProvider);
            if (container->read(fieldsProvider).hasError()) container->invalidate(fieldsProvider);
            // Invalidating the person's detail makes the page load again through its watch.
            container->invalidate(membersMainProvider(key));
          });
  body_ = failure;
  layout_->addWidget(body_);
}

void MembersMain::refresh() {
  const auto session = binding_.watch(sessionManagerProvider);
  const auto* sessionValue = session.valueOrNull();
  // A session for another tenant, e.g. right after a switch of parish, shows only the spinner
  // instead of this tenant's person.
  if (!sessionValue || session.hasError() || sessionValue->activeTenantId != tenantId_) {
    showMessage({}, true);
    return;
  }
  // A language switch builds the page again in the new language.
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  // The localisations are compared by pointer. Resetting shown_ forces a full rebuild in the new
  // language even when the person's state is unchanged, and the title is announced again because
  // its fallback text is localised.
  if (l10n != shownL10n_) {
    shownL10n_ = l10n;
    shown_.reset();
    emit titleChanged();
  }
  const auto detail = binding_.watch(membersMainProvider(MembersMainKey{personId_, tenantId_}));
  // While a reload runs with an older value still present, that value is shown instead of the
  // spinner.
  if (detail.isLoading() && !detail.hasValue()) {
    showMessage({}, true);
    return;
  }
  if (detail.hasError() || !detail.hasValue()) {
    showLoadFailure();
    return;
  }
  showState(*detail.valueOrNull());
}

QWidget* MembersMain::personDataTab(const MembersMainState& state, bool desktop) {
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("membersPersonDataTab"));
  const MembersMainKey key{personId_, tenantId_};
  platform::ProviderContainer* container = container_;
  // The lambda holds the container and the key, not the page. Choosing a member goes through the
  // notifier, whose new state comes back through refresh and showState.
  const auto select = [container, key](const HouseholdMemberModel& member) {
    try {
      container->notifier(membersMainProvider(key)).selectPersonInFamily(member);
    } catch (...) {
      // The state went away or failed meanwhile; the page shows that on its next refresh.
    }
  };
  // The current year is read once, when the tab is built, and passed to the member list.
  const int year = AppTime::now().year();
  if (desktop) {
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tab is created without a parent and is parented to the stack once it is added or
    // inserted there.
    auto* persons = new PersonsListWidget(state, Qt::Vertical, year, select, tab);
    persons->setFixedWidth(200);
    row->addWidget(persons);
    row->addWidget(membersDivider(Qt::Vertical, tab));
    // The field grid shows only the values of the chosen member, whose keyIdBw also names the
    // grid, e.g. "person_17".
    const int64_t keyIdBw = state.selectedHouseholdMember.keyIdBw;
    auto* fields =
        new FieldGridBuilder(state.fields(false), PersonFieldGenerator::personValueMap(state.family, keyIdBw),
                             state.txtMap, l10n, FieldGridLayout::kPersonColumnWidth, tab);
    fields->setObjectName(QStringLiteral("person_%1").arg(keyIdBw));
    row->addWidget(fields, 1);
  } else {
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* persons = new PersonsListWidget(state, Qt::Horizontal, year, select, tab);
    persons->setFixedHeight(120);
    column->addWidget(persons);
    column->addWidget(membersDivider(Qt::Horizontal, tab));
    // The narrow layout shows the household's values under the member list, not the chosen
    // member's values.
    column->addWidget(new FieldSectionBuilder(state.fields(true), PersonFieldGenerator::householdValueMap(state.family),
                                              state.txtMap, l10n, tab),
                      1);
  }
  return tab;
}

QWidget* MembersMain::buildContent(const MembersMainState& state) {
  const AppLocalizations& l10n = *container_->read(appLocalizationsProvider);
  // The layout is chosen once, when the content is built.
  const bool desktop = ContextExtensions::isDesktopLayout();
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  if (desktop) {
    auto* family = new QWidget(content);
    family->setObjectName(QStringLiteral("membersFamilyFields"));
    auto* familyLayout = new QVBoxLayout(family);
    familyLayout->setContentsMargins(16, 16, 16, 16);
    auto* grid =
        new FieldGridBuilder(state.fields(true), PersonFieldGenerator::householdValueMap(state.family), state.txtMap,
                             l10n, FieldGridLayout::kHouseholdColumnWidth, family);
    grid->setObjectName(QStringLiteral("membersFamilyGrid"));
    familyLayout->addWidget(grid);
    column->addWidget(family, 2);
  } else {
    auto* bar = new QWidget(content);
    bar->setObjectName(QStringLiteral("membersMainTopBar"));
    auto* barRow = new QHBoxLayout(bar);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("membersMainBack"));
    back->setIcon(AppIcons::icon(0xE092));
    connect(back, &QToolButton::clicked, this, [this] {
      auto* router = platform::Router::of(this);
      // With no page to go back to, pop returns false and the router opens the members list.
      if (router && !router->pop()) router->go(QStringLiteral("/members"));
    });
    barRow->addWidget(back);
    auto* titleLabel = new QLabel(shownServerText(title()), bar);
    titleLabel->setObjectName(QStringLiteral("membersMainTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    barRow->addWidget(titleLabel, 1);
    column->addWidget(bar);
  }

  tabBar_ = new QTabBar(content);
  tabBar_->setObjectName(QStringLiteral("membersMainTabs"));
  tabBar_->setExpanding(false);
  tabs_ = new QStackedWidget(content);
  // One tab bar entry and one stack page for each row of kMembersTabs, so the indexes of both
  // match.
  for (const MembersTab& tab : kMembersTabs) {
    const char* const labels[4] = {tab.de, tab.en, tab.fr, tab.it};
    if (desktop) {
      // On desktop the tabs carry text; on the narrow layout only an icon, with the text as a
      // tooltip.
      tabBar_->addTab(membersText(l10n, labels));
    } else {
      const int index = tabBar_->addTab(AppIcons::icon(tab.icon), QString());
      tabBar_->setTabToolTip(index, membersText(l10n, labels));
    }
    if (tab.pending) {
      tabs_->addWidget(membersCentredText(membersText(l10n, tab.pending), tabs_));
    } else {
      tabs_->addWidget(personDataTab(state, desktop));
    }
  }
  if (!desktop) tabBar_->setIconSize(QSize(20, 20));
  // The tab that was open before a rebuild or a language change is opened again.
  tabBar_->setCurrentIndex(currentTab_);
  tabs_->setCurrentIndex(currentTab_);
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
    currentTab_ = index;
    // tabs_ is null once showMessage or showLoadFailure has replaced the body.
    if (tabs_) tabs_->setCurrentIndex(index);
  });
  column->addWidget(tabBar_);
  column->addWidget(tabs_, 3);
  return content;
}

// Called only with a loaded state.
void MembersMain::showState(const MembersMainState& state) {
  // An equal state leaves the widgets, the open tab and the focus untouched.
  if (shown_ && *shown_ == state) return;
  // Only another member selected: the people tab is built afresh, the rest stays.
  if (shown_ && tabs_ && shown_->family == state.family && shown_->resolvedViewFields == state.resolvedViewFields &&
      shown_->txtMap == state.txtMap && shown_->genders == state.genders && shown_->hhbwStates == state.hhbwStates) {
    // These five fields are equal, so only something else changed, such as the chosen household
    // member; e.g. a click on another person in the list takes this path.
    QWidget* old = tabs_->widget(0);
    // The keyboard stays where it was (the people list after a click on a person): hiding the old
    // tab would hand it to the next stop of the window, outside the page.
    QWidget* focused = QApplication::focusWidget();
    // Focus is moved only if it was inside the old people tab.
    const bool hadFocus = focused && old->isAncestorOf(focused);
    const QString focusedName = hadFocus ? focused->objectName() : QString();
    QWidget* fresh = personDataTab(state, ContextExtensions::isDesktopLayout());
    // Inserting at index 0 pushes the old tab to index 1, so index 0 stays the people tab and the
    // open tab can be restored before the old one goes.
    tabs_->insertWidget(0, fresh);
    tabs_->setCurrentIndex(currentTab_);
    if (hadFocus) {
      // The widget with the old focus widget's object name is looked up in the fresh tab; failing
      // that, the focus goes to the member list.
      QWidget* target = focusedName.isEmpty() ? nullptr : fresh->findChild<QWidget*>(focusedName);
      if (!target) target = fresh->findChild<QWidget*>(QStringLiteral("membersPersonsList"));
      if (target) target->setFocus(Qt::OtherFocusReason);
    }
    // The old tab is removed only after the focus has moved, so the focus does not leave the page.
    tabs_->removeWidget(old);
    old->deleteLater();
    shown_ = state;
    return;
  }
  // Any other change rebuilds the whole body; the old body is removed after the current event.
  if (body_) body_->deleteLater();
  body_ = buildContent(state);
  layout_->addWidget(body_);
  shown_ = state;
}

}  // namespace velmora
