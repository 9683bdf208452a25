#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QWidget>

#include "core/diagnostic/debug_log_model.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

namespace velmora {

// The debug console: level chips, copy and clear, and the shown records, newest first.
class DebugConsolePanel : public QWidget {
  Q_OBJECT
 public:
  // Where the panel gets its records and its filter, and where it sends its changes.
  struct Source {
    std::function<std::vector<DebugLogEntry>()> entries;
    std::function<DebugLogFilter()> filter;
    std::function<void(LogLevel)> toggleLevel;
    std::function<void()> clear;
  };

  // Bound to the console list and filter of the provider scope.
  explicit DebugConsolePanel(platform::ProviderContainer* container, QWidget* parent = nullptr);
  // Bound to a given source; call refresh() after it changed.
  explicit DebugConsolePanel(Source source, QWidget* parent = nullptr);

  // Takes the records and the filter in. The records are rendered only while the panel shows: a
  // hidden console renders nothing, however many records come, and renders them all once shown.
  void refresh();

  static QString chipText(LogLevel level);  // "Debug", "Info", "Warn", "Error"
  // The HTML of one record with its level and source-type colours.
  static QString entryHtml(const DebugLogEntry& entry, const QColor& errorColor);

  QToolButton* chip(LogLevel level) const { return chips_.at(level); }
  QToolButton* copyButton() const { return copy_; }
  QToolButton* clearButton() const { return clear_; }
  QTextBrowser* view() const { return view_; }
  QLabel* emptyLabel() const { return empty_; }
  // The text "Copy" puts on the clipboard.
  QString copyText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void render(const std::vector<DebugLogEntry>& entries, const DebugLogFilter& filter);

  Source source_;
  std::map<LogLevel, QToolButton*> chips_;
  QToolButton* copy_ = nullptr;
  QToolButton* clear_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QTextBrowser* view_ = nullptr;
  QLabel* empty_ = nullptr;
  std::unique_ptr<platform::ConsumerBinding> binding_;
  bool stale_ = false;  // records came while hidden
};

}  // namespace velmora
