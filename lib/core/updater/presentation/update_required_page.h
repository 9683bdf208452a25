/*
 * Declares the page that asks the user to update. Its texts and icon code are static, so they can
 * be read without an instance, and updateButton exposes the button created in the constructor.
 */
#pragma once

#include <QWidget>

class QPushButton;

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// Asks the user to update; its button starts the host's update check.
class UpdateRequiredPage : public QWidget {
  Q_OBJECT
 public:
  explicit UpdateRequiredPage(platform::ProviderContainer* container = nullptr, QWidget* parent = nullptr);

  static QString titleText() { return QStringLiteral("Update erforderlich"); }
  static QString messageText() {
    return QStringLiteral("Diese Version wird nicht mehr unterstützt. Bitte aktualisiere die App.");
  }
  static QString buttonText() { return QStringLiteral("Aktualisieren"); }
  static constexpr std::uint32_t kIcon = 0xE637;

  QPushButton* updateButton() const { return button_; }

 private:
  // Null until the constructor creates it; the card owns it through Qt parenting.
  QPushButton* button_ = nullptr;
};

}  // namespace velmora
