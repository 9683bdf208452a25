/*
 * Builds a row of back and forward buttons around a date label that acts as a button, and labels
 * it for the day, week or year navigator. Each subclass supplies labelFor, which relabel calls
 * whenever the date, the language or locale given to it, or a language or locale change event
 * arrives. Clicks and key presses reach the callbacks given at construction, each only when it is
 * set.
 */
#include "modules/worktime/presentation/widgets/date_navigator_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "core/utils/app_time.h"
#include "modules/worktime/domain/worktime_date_labels.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_style.h"
#include "shared/theme/app_theme.h"

namespace velmora {

namespace {

constexpr char32_t kNavigatorBack = 0xE15E;
constexpr char32_t kNavigatorForward = 0xE15F;
constexpr char32_t kIconCalendar = 0xF06BB;

// Picks the text by two-letter language code; any code other than it, fr or en, including an empty
// one, gets the German text, e.g. es gives de.
QString navigatorText(const QString& language, const char* de, const char* en, const char* fr,
                      const char* it) {
  if (language == QLatin1String("it")) return QString::fromUtf8(it);
  if (language == QLatin1String("fr")) return QString::fromUtf8(fr);
  if (language == QLatin1String("en")) return QString::fromUtf8(en);
  return QString::fromUtf8(de);
}

// StrongFocus makes the button reachable by both Tab and click, and the variant property selects
// the icon-button styling.
QToolButton* navigatorButton(QWidget* parent, char32_t icon, const QString& name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(AppIcons::icon(icon));
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setProperty(ButtonVariant::kProperty, ButtonVariant::kIcon);
  return button;
}

}  // namespace

// labelButton_ is a plain widget, not a button: its clicks and keys arrive through this row's
// event filter.
DateNavigatorRow::DateNavigatorRow(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  back_ = navigatorButton(this, kNavigatorBack, QStringLiteral("dateNavigatorBack"));
  forward_ = navigatorButton(this, kNavigatorForward, QStringLiteral("dateNavigatorForward"));
  labelButton_ = new QWidget(this);
  labelButton_->setObjectName(QStringLiteral("dateNavigatorLabel"));
  // A Tab stop only where the date does something (the entries' date goes to today).
  labelButton_->setFocusPolicy(callbacks_.labelTapped ? Qt::StrongFocus : Qt::NoFocus);
  labelButton_->setCursor(Qt::PointingHandCursor);
  labelButton_->installEventFilter(this);
  FocusRing::attach(labelButton_);
  auto* labelRow = new QHBoxLayout(labelButton_);
  labelRow->setContentsMargins(6, 2, 6, 2);
  labelRow->setSpacing(8);
  label_ = new QLabel(labelButton_);
  label_->setObjectName(QStringLiteral("dateNavigatorText"));
  label_->setTextFormat(Qt::PlainText);
  QFont bold = label_->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  label_->setFont(bold);
  labelRow->addWidget(label_);
  auto* icon = new QLabel(labelButton_);
  icon->setObjectName(QStringLiteral("dateNavigatorIcon"));
  // Drawn in the theme's muted ink, again after every theme switch.
  const auto paintIcon = [this, icon] {
    icon->setPixmap(AppIcons::pixmap(kIconCalendar, 20, currentTheme().colorScheme.onSurfaceVariant,
                                     devicePixelRatioF()));
  };
  paintIcon();
  // The icon is the connection's context, so the repaint stops when the icon is destroyed.
  connect(&AppThemeManager::instance(), &AppThemeManager::themeChanged, icon, paintIcon);
  labelRow->addWidget(icon);
  row->addWidget(back_);
  row->addStretch(1);
  row->addWidget(labelButton_);
  row->addStretch(1);
  row->addWidget(forward_);
  // An empty callback is skipped, so a row without previous or next has buttons that do nothing.
  connect(back_, &QToolButton::clicked, this, [this] {
    if (callbacks_.previous) callbacks_.previous();
  });
  connect(forward_, &QToolButton::clicked, this, [this] {
    if (callbacks_.next) callbacks_.next();
  });
}

void DateNavigatorRow::setDate(const ZoneTime& date) {
  date_ = date;
  relabel();
}

QString DateNavigatorRow::labelText() const {
  return label_->text();
}

// Goes through the virtual labelFor, so each navigator kind formats the same stored date its own
// way.
void DateNavigatorRow::relabel() {
  label_->setText(labelFor(date_));
}

void DateNavigatorRow::changeEvent(QEvent* event) {
  // Relabels before the base handler runs, using the new default locale when none was set.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) relabel();
  QWidget::changeEvent(event);
}

// A release of any mouse button, or Return, Enter or Space, calls labelTapped and consumes the
// event; with no labelTapped every event passes on. Key presses reach the label only when it has
// focus, which it takes only with labelTapped set.
bool DateNavigatorRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == labelButton_) {
    const bool tapped = event->type() == QEvent::MouseButtonRelease;
    bool key = false;
    if (event->type() == QEvent::KeyPress) {
      const int code = static_cast<QKeyEvent*>(event)->key();
      key = code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space;
    }
    if ((tapped || key) && callbacks_.labelTapped) {
      callbacks_.labelTapped();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DateNavigatorRow::setLanguage(const QString& language, const QString& localeName) {
  // Repeated calls with the same values skip the relabel.
  if (language == language_ && localeName == localeName_) return;
  language_ = language;
  localeName_ = localeName;
  relabel();
}

QString DateNavigatorRow::language() const {
  // With no language set, the default locale's name gives the first two letters, e.g. fr_CH gives
  // fr.
  return language_.isEmpty() ? QLocale().name().left(2) : language_;
}

QString DateNavigatorRow::localeName() const {
  return localeName_.isEmpty() ? QLocale().name() : localeName_;
}

QString DayDateNavigatorWidget::labelFor(const ZoneTime& date) const {
  return WorktimeDateLabels::dayLabel(
      date, AppTime::now(), navigatorText(language(), "Heute", "Today", "Aujourd'hui", "Oggi"), localeName());
}

QString WeekDateNavigatorWidget::labelFor(const ZoneTime& date) const {
  return WorktimeDateLabels::weekLabel(date,
                                       navigatorText(language(), "Woche", "Week", "Semaine", "Settimana"));
}

// The label is just the year number, whatever the language or locale.
QString YearDateNavigatorWidget::labelFor(const ZoneTime& date) const {
  return QString::number(date.year());
}

}  // namespace velmora
