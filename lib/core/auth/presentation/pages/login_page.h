#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "platform/state/consumer_binding.h"

class QLabel;
class QPushButton;

namespace velmora {

class AuthTemplate;
class EmailField;
class PasswordField;

// The first sign-in step: user name and password. Drives AuthNotifier.login and opens the
// confirmation page when the service asks for the code.
class LoginPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kLogoAsset = QStringLiteral(":/velmora/assets/icons/vp_logo_tran.png");

  explicit LoginPage(platform::ProviderContainer* container = nullptr, QWidget* parent = nullptr);

  EmailField* userNameField() const { return userName_; }
  PasswordField* passwordField() const { return password_; }
  QPushButton* submitButton() const { return submit_; }
  QLabel* errorLabel() const { return error_; }
  // The sentence that the session ended and the user must sign in again (hidden otherwise).
  QLabel* sessionEndedLabel() const { return sessionEnded_; }
  AuthTemplate* frame() const { return frame_; }
  bool isSubmitting() const { return isSubmitting_; }

  // The submit action of the button and of the password field's "done".
  void submit();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void render();
  QCoro::Task<void> runLogin(QString userName, QString password);

  AuthTemplate* frame_ = nullptr;
  EmailField* userName_ = nullptr;
  PasswordField* password_ = nullptr;
  QLabel* error_ = nullptr;
  QLabel* sessionEnded_ = nullptr;
  QPushButton* submit_ = nullptr;
  bool isSubmitting_ = false;
  bool isLoading_ = false;
  bool focused_ = false;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
