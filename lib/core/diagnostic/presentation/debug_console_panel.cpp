/*
 * Shows the debug log in a panel: a header with the title, Copy and Clear, a row of checkable
 * level chips, and a stacked body that holds either the coloured record list or an empty-state
 * label. Data comes only through the Source callbacks. The container constructor fills them from
 * providers watched by a ConsumerBinding whose change callback is refresh; the other constructor
 * leaves refreshing to its caller and the buttons. refresh reads the data but renders only while
 * the panel is visible, otherwise it marks the panel stale and showEvent catches up.
 */
#include "core/diagnostic/presentation/debug_console_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/diagnostic/state/debug_log_notifier.h"
#include "shared/theme/app_theme.h"

namespace velmora {
namespace {

QColor levelColor(LogLevel level, const QColor& errorColor) {
  switch (level) {
    case LogLevel::debug:
      return QColor(0x9E9E9E);
    case LogLevel::info:
      return QColor(0x607D8B);
    case LogLevel::warning:
      return QColor(0xFF9800);
    case LogLevel::error:
      // Errors take the theme colour that render passes in, so they follow the current theme; the
      // value after the switch covers out-of-range levels.
      return errorColor;
  }
  return errorColor;
}

QColor sourceTypeColor(LogSourceType type) {
  switch (type) {
    case LogSourceType::client:
      return QColor(0x00C853);  // green accent 700
    case LogSourceType::service:
      return QColor(0x00B0FF);  // light-blue accent 400
    case LogSourceType::system:
      return QColor(0xE040FB);  // purple accent 200
  }
  return QColor(0x9E9E9E);
}

}  // namespace

DebugConsolePanel::DebugConsolePanel(platform::ProviderContainer* container, QWidget* parent)
    : QWidget(parent) {
  binding_ = std::make_unique<platform::ConsumerBinding>(
      this, [this] { refresh(); }, container);
  platform::ConsumerBinding* binding = binding_.get();
  // These read through the binding's watch, so each call from refresh registers both providers and
  // a later change to either one calls refresh again.
  source_.entries = [binding] { return binding->watch(debugLogProvider); };
  source_.filter = [binding] { return binding->watch(debugLogFilterProvider); };
  // Changes go straight to the container; the resulting provider change is what redraws a bound
  // panel. A present level is removed, otherwise it is added: {debug, info} toggled with info
  // gives {debug}.
  source_.toggleLevel = [container](LogLevel level) {
    auto filter = container->read(debugLogFilterProvider);
    if (!filter.erase(level)) filter.insert(level);
    container->notifier(debugLogFilterProvider).setState(filter);
  };
  source_.clear = [container] { container->notifier(debugLogProvider).clear(); };
  build();
  binding_->rebuild();
}

DebugConsolePanel::DebugConsolePanel(Source source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {
  build();
  // Nothing calls refresh on its own without a binding; while the panel is still hidden, as it is
  // here, this first call only marks it stale.
  refresh();
}

QString DebugConsolePanel::chipText(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return QStringLiteral("Debug");
    case LogLevel::info:
      return QStringLiteral("Info");
    case LogLevel::warning:
      return QStringLiteral("Warn");
    case LogLevel::error:
      return QStringLiteral("Error");
  }
  return {};
}

void DebugConsolePanel::build() {
  setObjectName(QStringLiteral("debugConsolePanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 6, 4, 6);
  column->setSpacing(4);

  // The panel starts 200 wide: the title with the two buttons on one line, the level chips below.
  auto* header = new QHBoxLayout;
  header->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Debug Console"), this);
  QFont titleFont = title->font();
  titleFont.setPointSize(11);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // gives way to the buttons
  header->addWidget(title, 1);

  QFont small = font();
  small.setPointSize(10);
  // Buttons as wide as their text and a little air, so that the narrow panel holds them all.
  const auto compact = [&small](QToolButton* button) {
    button->setFont(small);
    // The fixed width is the label's advance in the 10-point font plus 10 pixels, so each button
    // is only as wide as its own text.
    button->setFixedWidth(QFontMetrics(small).horizontalAdvance(button->text()) + 10);
  };
  auto* chips = new QHBoxLayout;
  chips->setSpacing(4);
  for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}) {
    auto* chip = new QToolButton(this);
    chip->setText(chipText(level));
    chip->setCheckable(true);
    compact(chip);
    connect(chip, &QToolButton::clicked, this, [this, level] {
      if (source_.toggleLevel) source_.toggleLevel(level);
      // A bound panel is redrawn by the provider change; a Source panel has no such path, so it
      // refreshes here.
      if (!binding_) refresh();
    });
    chips_[level] = chip;
    chips->addWidget(chip);
  }
  chips->addStretch();
  copy_ = new QToolButton(this);
  copy_->setText(QStringLiteral("Copy"));
  compact(copy_);
  connect(copy_, &QToolButton::clicked, this, [this] { QApplication::clipboard()->setText(copyText()); });
  clear_ = new QToolButton(this);
  clear_->setText(QStringLiteral("Clear"));
  compact(clear_);
  connect(clear_, &QToolButton::clicked, this, [this] {
    if (source_.clear) source_.clear();
    if (!binding_) refresh();
  });
  header->addWidget(copy_);
  header->addWidget(clear_);
  column->addLayout(header);
  column->addLayout(chips);

  body_ = new QStackedWidget(this);
  view_ = new QTextBrowser(body_);
  view_->setOpenLinks(false);
  view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPointSize(10);
  view_->setFont(mono);
  empty_ = new QLabel(QStringLiteral("Keine Logs vorhanden."), body_);
  empty_->setAlignment(Qt::AlignCenter);
  QFont emptyFont = empty_->font();
  emptyFont.setPointSize(11);
  empty_->setFont(emptyFont);
  body_->addWidget(view_);
  body_->addWidget(empty_);
  column->addWidget(body_, 1);
}

QString DebugConsolePanel::entryHtml(const DebugLogEntry& entry, const QColor& errorColor) {
  const QString text = formatDebugLogEntry(entry);
  // Splits the text at the first newline: the head line takes the level colour and the detail
  // lines after it are grey; a record without details has an empty rest.
  const int firstBreak = text.indexOf(QLatin1Char('\n'));
  const QString head = firstBreak < 0 ? text : text.left(firstBreak);
  const QString rest = firstBreak < 0 ? QString() : text.mid(firstBreak);
  // The head line takes the level colour, with the source type in its own colour.
  const QString typeTag = QStringLiteral("[%1]").arg(logSourceTypeName(entry.sourceType));
  QString headHtml = head.toHtmlEscaped();
  const QString escapedTag = typeTag.toHtmlEscaped();
  // The head is escaped before the tag is swapped for a span, so record text shows literally while
  // the span stays markup; every occurrence of the tag in the head is coloured, including one
  // inside the message.
  headHtml.replace(escapedTag, QStringLiteral("<span style=\"color:%1\">%2</span>")
                                   .arg(sourceTypeColor(entry.sourceType).name(), escapedTag));
  // pre-wrap keeps the breaks and indentation of the detail lines while still wrapping long lines
  // in the narrow panel.
  QString html = QStringLiteral("<div style=\"white-space:pre-wrap\"><span style=\"color:%1\">%2</span>")
                     .arg(levelColor(entry.level, errorColor).name(), headHtml);
  if (!rest.isEmpty())
    html += QStringLiteral("<span style=\"color:#9E9E9E\">%1</span>").arg(rest.toHtmlEscaped());
  html += QStringLiteral("</div>");
  return html;
}

QString DebugConsolePanel::copyText() const {
  if (!source_.entries) return {};
  // Uses the same entries and filter as the view, so Copy gives exactly the shown records; without
  // an entries callback it copies nothing.
  return debugLogCopyText(source_.entries(), source_.filter ? source_.filter() : allDebugLogLevels());
}

void DebugConsolePanel::refresh() {
  // Read (and so watched) whether shown or not: a change while hidden still calls refresh.
  const std::vector<DebugLogEntry> entries =
      source_.entries ? source_.entries() : std::vector<DebugLogEntry>{};
  const DebugLogFilter filter = source_.filter ? source_.filter() : allDebugLogLevels();
  // While hidden, nothing is rendered however many records arrive; stale_ remembers that the view
  // is behind.
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  render(entries, filter);
}

void DebugConsolePanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!stale_) return;
  // As in the constructor, a bound panel goes through its binding and a Source panel refreshes
  // directly.
  if (binding_) {
    binding_->rebuild();
  } else {
    refresh();
  }
}

void DebugConsolePanel::render(const std::vector<DebugLogEntry>& entries, const DebugLogFilter& filter) {
  stale_ = false;
  // The chips mirror the filter, including a change made elsewhere.
  for (auto& [level, chip] : chips_) chip->setChecked(filter.count(level) > 0);
  const auto shown = filterDebugLog(entries, filter);
  // When no record passes the filter, the body shows the empty label, and clearing the view drops
  // the old HTML.
  if (shown.empty()) {
    view_->clear();
    body_->setCurrentWidget(empty_);
    return;
  }
  const QColor errorColor = currentTheme().colorScheme.error;
  QString html;
  for (const auto& entry : shown) html += entryHtml(entry, errorColor);
  view_->setHtml(html);
  body_->setCurrentWidget(view_);
}

}  // namespace velmora
