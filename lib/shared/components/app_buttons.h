#pragma once

#include <QString>
#include <cstdint>

#include "shared/extensions/ui_region.h"

class QPushButton;
class QToolButton;
class QWidget;

namespace velmora {

// Buttons in the theme's looks, labelled in the label style of a region. An icon code point of 0
// means no icon.
QPushButton* createFilledButton(const QString& text, QWidget* parent = nullptr, UIRegion region = UIRegion::content,
                                std::uint32_t icon = 0);
QPushButton* createTonalButton(const QString& text, QWidget* parent = nullptr, UIRegion region = UIRegion::content,
                               std::uint32_t icon = 0);
QPushButton* createOutlinedButton(const QString& text, QWidget* parent = nullptr,
                                  UIRegion region = UIRegion::content, std::uint32_t icon = 0);
QPushButton* createTextButton(const QString& text, QWidget* parent = nullptr, UIRegion region = UIRegion::content,
                              std::uint32_t icon = 0);
// A flat text button in the theme's error colour.
QPushButton* createDangerTextButton(const QString& text, QWidget* parent = nullptr,
                                    UIRegion region = UIRegion::content);
// A flat icon button with a tooltip; `size` is the icon size in logical pixels.
QToolButton* createIconButton(std::uint32_t icon, const QString& tooltip, QWidget* parent = nullptr, int size = 18,
                              bool compact = false);

}  // namespace velmora
