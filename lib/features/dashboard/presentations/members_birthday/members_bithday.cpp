/*
 * Shows one tenant's upcoming birthdays as a dashboard card. A stacked layout holds a busy page, a
 * message page, a failure panel and a three-column table, and refresh chooses among them. The
 * ConsumerBinding calls refresh whenever the watched birthday notifier or the localizations
 * change, and a language change rebuilds the binding directly. Retry on the failure panel asks the
 * same tenant's notifier in the container to reload.
 */
#include "features/dashboard/presentations/members_birthday/members_bithday.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/providers/app_localizations_provider.h"
#include "core/utils/server_text.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/load_failure_panel.h"
#include "features/dashboard/presentations/dashboard_table.h"
#include "features/dashboard/presentations/dashboard_texts.h"
#include "features/dashboard/presentations/members_birthday/members_birthday_notifier.h"

namespace velmora {

MembersBithday::MembersBithday(platform::ProviderContainer* container, int64_t tenantId, QWidget* parent)
    : QWidget(parent),
      tenantId_(tenantId),
      binding_(
          this, [this] { refresh(); }, container) {
  setObjectName(QStringLiteral("membersBirthday"));
  setFixedHeight(260);
  stack_ = new QStackedLayout(this);
  busy_ = new QWidget(this);
  auto* busyLayout = new QVBoxLayout(busy_);
  auto* progress = new QProgressBar(busy_);
  // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
  progress->setRange(0, 0);
  progress->setMaximumWidth(160);
  busyLayout->addWidget(progress, 0, Qt::AlignCenter);
  stack_->addWidget(busy_);
  message_ = makeMessagePage(this, QStringLiteral("membersBirthdayMessage"));
  message_->setContentsMargins(12, 12, 12, 12);
  stack_->addWidget(message_);
  failure_ = new LoadFailurePanel(this);
  // The container is captured by value, because the constructor does not store it in a member. The
  // reload task is started and not awaited.
  connect(failure_, &LoadFailurePanel::retryRequested, this, [this, container] {
    (void)container->notifier(membersBirthdayNotifierProvider(tenantId_)).reload();
  });
  stack_->addWidget(failure_);
  table_ = createDashboardTable(this, 34, 32);
  table_->setObjectName(QStringLiteral("membersBirthdayTable"));
  // Three columns: name, the age the member turns, and the date of the next birthday.
  model_ = new QStandardItemModel(0, 3, this);
  table_->setModel(model_);
  stack_->addWidget(table_);
  // The first rebuild runs only after every page exists, since refresh writes into model_,
  // failure_, message_ and the stack.
  binding_.rebuild();
}

void MembersBithday::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A language change rebuilds so headers and texts are set again in the new language.
  if (event->type() == QEvent::LanguageChange) binding_.rebuild();
}

void MembersBithday::refresh() {
  // Both watches register dependencies with the binding, so a change in either provider calls
  // refresh again. Without localizations the card is left as it is.
  const auto value = binding_.watch(membersBirthdayNotifierProvider(tenantId_));
  const AppLocalizations* l10n = binding_.watch(appLocalizationsProvider);
  if (!l10n) return;
  model_->setHorizontalHeaderLabels({dashboardText(*l10n, "Name", "Name", "Nom", "Nome"),
                                     dashboardText(*l10n, "Wird", "Turns", "Aura", "Compie"),
                                     dashboardText(*l10n, "Am", "On", "Le", "Il")});
  const auto* state = value.valueOrNull();
  // The error check comes before the value, so a failed load shows the failure panel even if an
  // older value is still held.
  if (value.hasError()) {
    failure_->setTexts(dashboardText(*l10n, "Geburtstage konnten nicht geladen werden.",
                                     "Birthdays could not be loaded.",
                                     "Les anniversaires n’ont pas pu être chargés.",
                                     "Non è stato possibile caricare i compleanni."),
                       l10n->loadRetry());
    stack_->setCurrentWidget(failure_);
    return;
  }
  // With neither an error nor a value, the load is still running.
  if (!state) {
    stack_->setCurrentWidget(busy_);
    return;
  }
  if (state->items.empty()) {
    message_->setText(dashboardText(*l10n, "Keine anstehenden Geburtstage gefunden.",
                                    "No upcoming birthdays found.", "Aucun anniversaire à venir.",
                                    "Nessun compleanno in arrivo."));
    stack_->setCurrentWidget(message_);
    return;
  }
  const QString locale = DashboardFormat::localeOf(*l10n);
  const QString turns = dashboardText(*l10n, "wird ", "turns ", "aura ", "compie ");
  // Rows are cleared before refilling, so each refresh replaces the whole list; the header labels
  // set above are kept.
  model_->setRowCount(0);
  for (const auto& item : state->items) {
    const QString name = shownServerText(item.fullName);
    auto* nameItem = new QStandardItem(name);
    nameItem->setToolTip(serverToolTip(name));
    auto* age = new QStandardItem(
        turns + (item.turningAge ? QString::number(*item.turningAge) : QStringLiteral("-")));
    auto* day = new QStandardItem(
        item.nextBirthday ? DashboardFormat::skeleton(*item.nextBirthday, QStringLiteral("yMd"), locale)
                          : QStringLiteral("-"));
    for (auto* cell : {nameItem, age, day}) cell->setEditable(false);
    model_->appendRow({nameItem, age, day});
  }
  stack_->setCurrentWidget(table_);
}

}  // namespace velmora
