#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

class QLabel;

namespace velmora::platform {
class ProviderContainer;
}

namespace velmora {

// The frame of the sign-in pages: on desktop layouts the window's title bar, below it a narrow
// centred column of the header graphic (logo, else icon, else nothing), the title and the page's
// form.
class AuthTemplate : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLogoSize = 150;
  static constexpr int kIconSize = 72;

  // `logo` is a resource path (":/..."); a logo that cannot be loaded counts as none.
  AuthTemplate(platform::ProviderContainer* container, QWidget* child, const QString& title,
               std::optional<std::uint32_t> icon = std::nullopt, std::optional<QString> logo = std::nullopt,
               QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  QWidget* child() const { return child_; }
  // The header graphic's label (an empty 0 by 0 box when there is neither logo nor icon).
  QLabel* header() const { return header_; }

 private:
  QWidget* child_;
  QLabel* header_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace velmora
