#pragma once

#include <QWidget>

#include "platform/state/consumer_binding.h"

class QPushButton;

namespace velmora {

class AuthTemplate;
class EmailField;

// Asks for the user name and confirms that a reset e-mail is on its way. No request is sent: the
// reset itself is not part of this client.
class ForgotPasswordPage : public QWidget {
  Q_OBJECT
 public:
  explicit ForgotPasswordPage(platform::ProviderContainer* container = nullptr, QWidget* parent = nullptr);

  AuthTemplate* frame() const { return frame_; }
  EmailField* userNameField() const { return userName_; }
  QPushButton* resetButton() const { return reset_; }
  QPushButton* backButton() const { return back_; }

  void reset();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();

  AuthTemplate* frame_ = nullptr;
  EmailField* userName_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* back_ = nullptr;
  bool isBusy_ = false;
  bool focused_ = false;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
