#pragma once

#include <cstdint>

#include <QWidget>

class QLabel;

namespace velmora {

// A message in the content area: the icon at 36 above the centred text, 12 apart.
class PersonSearchMessage : public QWidget {
  Q_OBJECT
 public:
  PersonSearchMessage(std::uint32_t icon, const QString& text, QWidget* parent = nullptr);

  QLabel* textLabel() const { return text_; }
  std::uint32_t icon() const { return icon_; }

 private:
  std::uint32_t icon_;
  QLabel* text_ = nullptr;
};

}  // namespace velmora
