/*
 * Walks a four-level choice, project, then structure, segment and article, where each level lists
 * only the items that match the choices above it. choose sets one level, clears those below and
 * steps down on its own while exactly one item fits; render then fills the shared
 * WorktimeProjectSelector and enables confirm only for a complete, consistent choice. confirm
 * awaits the callback it was given and then pops the dialog with true. The texts follow the
 * default locale.
 */
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "modules/worktime/presentation/widgets/worktime_project_selector.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

QString livePick(const char* de, const char* en, const char* fr, const char* it) {
  // Only the first two letters of the default locale count: "fr_CH" gives French, and any language
  // other than it, fr or en gives German.
  const QString language = QLocale().name().left(2);
  if (language == QLatin1String("it")) return QString::fromUtf8(it);
  if (language == QLatin1String("fr")) return QString::fromUtf8(fr);
  if (language == QLatin1String("en")) return QString::fromUtf8(en);
  return QString::fromUtf8(de);
}

template <class T, class Pred>
std::vector<T> liveFiltered(const std::vector<T>& items, Pred pred) {
  std::vector<T> out;
  for (const auto& item : items)
    if (pred(item)) out.push_back(item);
  return out;
}

template <class T>
bool liveContains(const std::vector<T>& items, std::optional<int64_t> id) {
  // An unset id never matches, so an empty level always blocks confirming.
  if (!id) return false;
  for (const auto& item : items)
    if (item.id == *id) return true;
  return false;
}

template <class T>
std::vector<std::pair<int64_t, QString>> liveEntries(const std::vector<T>& items) {
  std::vector<std::pair<int64_t, QString>> out;
  for (const auto& item : items) out.emplace_back(item.id, item.name);
  return out;
}

}  // namespace

WorktimeLiveProjectSelector::WorktimeLiveProjectSelector(Lists lists, LiveProjectChoice initial, bool active,
                                                         Callback onSelected, AppDialog* dialog,
                                                         QWidget* parent)
    : QWidget(parent),
      lists_(std::move(lists)),
      choice_(initial),
      active_(active),
      onSelected_(std::move(onSelected)),
      dialog_(dialog) {
  setObjectName(QStringLiteral("worktimeLiveProjectSelector"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(20);
  selector_ = new WorktimeProjectSelector(this);
  column->addWidget(selector_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  cancel_ = new QPushButton(livePick("Abbrechen", "Cancel", "Annuler", "Annulla"), this);
  cancel_->setObjectName(QStringLiteral("worktimeLiveProjectCancel"));
  cancel_->setProperty(ButtonVariant::kProperty, ButtonVariant::kOutlined);
  confirm_ = new QPushButton(active ? livePick("Wechseln", "Switch", "Changer", "Cambia")
                                    : livePick("Auswählen", "Select", "Sélectionner", "Seleziona"),
                             this);
  confirm_->setObjectName(QStringLiteral("worktimeLiveProjectConfirm"));
  confirm_->setProperty(ButtonVariant::kProperty, ButtonVariant::kFilled);
  confirm_->setDefault(true);
  row->addWidget(cancel_);
  row->addWidget(confirm_);
  column->addLayout(row);
  connect(selector_, &WorktimeProjectSelector::chosen, this,
          [this](int level, qint64 id) { choose(level, id); });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (dialog_) dialog_->pop();
  });
  connect(confirm_, &QPushButton::clicked, this, [this] {
    auto task = confirm();
    (void)task;
  });
  render();
}

void WorktimeLiveProjectSelector::choose(int level, int64_t id) {
  switch (level) {
    case 0:
      // A new project clears structure, segment and article; the same holds for each level below.
      choice_ = {id, std::nullopt, std::nullopt, std::nullopt};
      // With exactly one structure for the project it is chosen at once, e.g. project 3 with only
      // structure 7 goes on to choose(1, 7); two or more stop here and render.
      if (const auto only = liveFiltered(lists_.structures, [&](const auto& s) { return s.projectId == id; });
          only.size() == 1) {
        choose(1, only.front().id);
        // The nested choose renders, so returning here avoids a second render.
        return;
      }
      break;
    case 1:
      choice_.structure = id;
      choice_.segment.reset();
      choice_.article.reset();
      if (const auto only =
              liveFiltered(lists_.segments, [&](const auto& g) { return g.projectStructureId == id; });
          only.size() == 1) {
        choose(2, only.front().id);
        return;
      }
      break;
    case 2:
      choice_.segment = id;
      choice_.article.reset();
      if (const auto only = liveFiltered(lists_.articles,
                                         [&](const auto& a) {
                                           // Articles must match both the segment and the chosen
                                           // structure, so an article of the same segment id under
                                           // another structure is not counted.
                                           return a.projectSegmentId == id && choice_.structure &&
                                                  a.projectStructureId == *choice_.structure;
                                         });
          only.size() == 1) {
        choose(3, only.front().id);
        return;
      }
      break;
    // Level 3 and any higher level set the article.
    default:
      choice_.article = id;
      break;
  }
  render();
}

bool WorktimeLiveProjectSelector::canConfirm() const {
  const auto structures = liveFiltered(
      lists_.structures, [&](const auto& s) { return choice_.project && s.projectId == *choice_.project; });
  const auto segments = liveFiltered(lists_.segments, [&](const auto& g) {
    return choice_.structure && g.projectStructureId == *choice_.structure;
  });
  const auto articles = liveFiltered(lists_.articles, [&](const auto& a) {
    return choice_.structure && choice_.segment && a.projectStructureId == *choice_.structure &&
           a.projectSegmentId == *choice_.segment;
  });
  // Every id must lie in its list filtered by the levels above: an initial segment 11 that belongs
  // to structure 8 while structure 7 is chosen keeps confirm disabled.
  return liveContains(lists_.projects, choice_.project) && liveContains(structures, choice_.structure) &&
         liveContains(segments, choice_.segment) && liveContains(articles, choice_.article);
}

void WorktimeLiveProjectSelector::render() {
  std::array<WorktimeProjectSelector::Level, 4> levels;
  levels[0] = {livePick("Auswahl Projekt", "Select project", "Sélection du projet", "Selezione progetto"),
               liveEntries(lists_.projects), choice_.project};
  levels[1] = {livePick("Auswahl Teilprojekt", "Select subproject", "Sélection du sous-projet",
                        "Selezione sottoprogetto"),
               liveEntries(liveFiltered(
                   lists_.structures,
                   [&](const auto& s) { return choice_.project && s.projectId == *choice_.project; })),
               choice_.structure};
  levels[2] = {
      livePick("Auswahl Projektabschnitt", "Select project section", "Sélection de la section du projet",
               "Selezione sezione del progetto"),
      liveEntries(liveFiltered(
          lists_.segments,
          [&](const auto& g) { return choice_.structure && g.projectStructureId == *choice_.structure; })),
      choice_.segment};
  levels[3] = {livePick("Auswahl Arbeitsart", "Select work type", "Sélection du type de travail",
                        "Selezione tipo di lavoro"),
               liveEntries(liveFiltered(lists_.articles,
                                        [&](const auto& a) {
                                          return choice_.structure && choice_.segment &&
                                                 a.projectStructureId == *choice_.structure &&
                                                 a.projectSegmentId == *choice_.segment;
                                        })),
               choice_.article};
  selector_->setLevels(levels);
  // Kept disabled while a confirm is running, so a second click cannot start another.
  confirm_->setEnabled(canConfirm() && !confirming_);
}

QCoro::Task<void> WorktimeLiveProjectSelector::confirm() {
  // The same checks as the button, for a call that bypasses it.
  if (!canConfirm() || confirming_) co_return;
  QPointer<WorktimeLiveProjectSelector> self(this);
  confirming_ = true;
  // Renders at once so that the button is disabled before the callback is awaited.
  render();
  if (onSelected_) {
    auto task = onSelected_(active_, choice_);
    co_await std::move(task);
  }
  // The dialog may have destroyed the selector during the await; then nothing here is touched.
  if (!self) co_return;
  confirming_ = false;
  // Pops with true as the dialog's result once the callback has finished.
  if (dialog_) dialog_->pop(true);
}

}  // namespace velmora
