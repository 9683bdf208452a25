/*
 * Declares the list row and its Config, which the constructor consumes; the row keeps a copy and
 * takes over the leading and trailing widgets given in it.
 */
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "shared/extensions/ui_region.h"
#include "shared/types/app_leading_kind_enum.h"

namespace velmora {

class ElidedLabel;

// A list row: leading element, title and subtitle, trailing element; the whole row is clickable.
class ListTileRow : public QWidget {
  Q_OBJECT
 public:
  struct Config {
    AppLeadingKind leadingKind = AppLeadingKind::none;
    // Used only when leadingKind is icon and no explicit leading widget is given.
    std::optional<std::uint32_t> icon{};
    QWidget* leading = nullptr;  // explicit leading element (taken over)
    QString title{};
    std::optional<QString> subtitle{};
    QWidget* trailing = nullptr;  // taken over
    // Without onTap the row shows no hover highlight and no pointer cursor, and ignores clicks.
    std::function<void()> onTap{};
    bool dense = false;
    // Selects the text styles for the title and subtitle.
    UIRegion region = UIRegion::content;
  };

  explicit ListTileRow(Config config, QWidget* parent = nullptr);

  QWidget* leadingWidget() const { return leading_; }
  ElidedLabel* titleLabel() const { return title_; }
  ElidedLabel* subtitleLabel() const { return subtitle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Config config_;
  QWidget* leading_ = nullptr;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* subtitle_ = nullptr;
  bool hovered_ = false;
};

}  // namespace velmora
