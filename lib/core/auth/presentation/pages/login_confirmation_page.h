#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/auth/domain/confirmation_code_cooldown.h"
#include "core/auth/domain/states/auth_state.h"
#include "platform/state/consumer_binding.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace velmora::platform {
class Clock;
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

class AuthTemplate;
class LabeledTextField;

// The second sign-in step: the code the service sent, valid for 60 seconds, with a request for a
// new one; the reviewer account gets a panel that skips the code instead. Goes to the dashboard
// once the sign-in is complete.
class LoginConfirmationPage : public QWidget {
  Q_OBJECT
 public:
  // Settings key of the reviewer account's user name and its default.
  static inline const QString kReviewerUserNameKey = QStringLiteral("auth/reviewer_user_name");
  static inline const QString kDefaultReviewerUserName = QStringLiteral("appreviewer");
  // The reviewer account's user name (compared exactly, letter case included).
  static QString reviewerUserName();

  // `clock` gives the current instant and the 1-second timer (the system clock when null).
  explicit LoginConfirmationPage(platform::ProviderContainer* container = nullptr,
                                 platform::Clock* clock = nullptr, QWidget* parent = nullptr);
  ~LoginConfirmationPage() override;

  // Widgets, for the keyboard and for tests.
  AuthTemplate* frame() const { return frame_; }
  bool showsReviewerPanel() const;
  QLabel* countdownLabel() const { return countdown_; }
  LabeledTextField* codeField() const { return codeField_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* newCodeButton() const { return newCode_; }
  QPushButton* backButton() const { return back_; }
  QLabel* greetingLabel() const { return greeting_; }
  QPushButton* reviewerBackButton() const { return reviewerBack_; }
  QPushButton* skipButton() const { return skip_; }

  bool isExpired() const;
  QDateTime sentAt() const { return sentAt_; }

  void submit();
  void requestNewCode();
  void skip();
  void backToLogin();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void render();
  void tick();
  ConfirmationCodeCooldown cooldown() const { return ConfirmationCodeCooldown{sentAt_}; }
  bool isLoading() const { return std::holds_alternative<AuthLoading>(auth_); }
  std::optional<int64_t> userId() const;
  std::optional<QString> userName() const;
  std::optional<QString> errorMessage() const;
  bool codeFieldEnabled() const;
  void clearCode();
  QCoro::Task<void> runConfirm(QString code, int64_t userId);
  QCoro::Task<void> runNewCode(int64_t userId, QString userName);
  QCoro::Task<void> runSkip(int64_t userId);

  platform::Clock* clock_;
  std::unique_ptr<platform::ClockTimer> ticker_;
  AuthState auth_;
  QString code_;
  QDateTime sentAt_;
  QDateTime now_;
  bool isRequestingCode_ = false;
  bool isSubmitting_ = false;
  bool hasNavigated_ = false;
  bool lastExpired_ = false;
  bool focused_ = false;

  AuthTemplate* frame_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* codeForm_ = nullptr;
  QWidget* reviewerPanel_ = nullptr;
  QLabel* countdown_ = nullptr;
  LabeledTextField* codeField_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* newCode_ = nullptr;
  QPushButton* back_ = nullptr;
  QLabel* greeting_ = nullptr;
  QPushButton* reviewerBack_ = nullptr;
  QPushButton* skip_ = nullptr;
  platform::ConsumerBinding binding_;
};

}  // namespace velmora
