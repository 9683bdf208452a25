#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace velmora {

// Shown in place of a detail view while nothing is selected: an icon with an optional title and
// message, centred and at most 520 wide.
class EmptySelectionPlaceholder : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    char32_t icon = 0;
    std::optional<QString> title{};
    std::optional<QString> message{};
    bool compact = true;
    int maxWidth = 520;
  };
  explicit EmptySelectionPlaceholder(const Options& options, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }

 private:
  void applyTheme();
  Options options_;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace velmora
