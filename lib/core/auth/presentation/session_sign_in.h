#pragma once

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/auth/domain/states/login_form_state.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

namespace platform {
class ProviderContainer;
}

class AppDialog;
class AppLocalizations;
class AuthRepository;
class EmailField;
class LabeledTextField;
class PasswordField;

// The sign-in asked for over the window when the session ended while forms hold typed data: the
// sentence that the session ended, user name and password, then the confirmation code (or, for
// the reviewer account, its skip). It calls the authentication service directly and leaves the
// authentication state as it is, so the window and its forms stay. It pops one of the outcomes:
// signed in again as the session's user (the new tokens are stored), a sign-in begun as another
// user (nothing stored; the typed user name and password travel with the outcome), or sign out.
class SessionSignInForm : public QWidget {
  Q_OBJECT
 public:
  enum class Outcome { signedIn, otherUser, signOut };
  static constexpr const char* kOutcome = "outcome";
  static constexpr const char* kUserName = "userName";
  static constexpr const char* kPassword = "password";

  // `userId` and `userName`: the user of the session that ended.
  SessionSignInForm(AppDialog& dialog, std::shared_ptr<AuthRepository> repository, int64_t userId,
                    QString userName, const LoginFormState& typed, const AppLocalizations& l10n);

  QLabel* notice() const { return notice_; }
  EmailField* userNameField() const { return userName_; }
  PasswordField* passwordField() const { return password_; }
  QPushButton* submitButton() const { return submit_; }
  QPushButton* signOutButton() const { return signOut_; }
  LabeledTextField* codeField() const { return code_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* skipButton() const { return skip_; }
  QPushButton* backButton() const { return back_; }
  QLabel* errorLabel() const { return error_; }
  bool isBusy() const { return busy_; }

 private:
  QCoro::Task<void> signIn();
  QCoro::Task<void> confirm(bool skip);
  void showError(const QString& text);
  void setBusy(bool busy);
  void finish(Outcome outcome);

  AppDialog& dialog_;
  std::shared_ptr<AuthRepository> repository_;
  int64_t sessionUserId_ = 0;
  QString sessionUserName_;
  int64_t pendingUserId_ = 0;  // the user whose code is awaited
  QLabel* notice_ = nullptr;
  QStackedWidget* steps_ = nullptr;
  EmailField* userName_ = nullptr;
  PasswordField* password_ = nullptr;
  QPushButton* submit_ = nullptr;
  QPushButton* signOut_ = nullptr;
  LabeledTextField* code_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* skip_ = nullptr;
  QPushButton* back_ = nullptr;
  QLabel* error_ = nullptr;
  bool busy_ = false;
};

// The session ended while forms of `window` hold typed data: the tokens go and, over the topmost
// dialog of the window, the user signs in again. As the session's user the forms stay as they
// are and can be saved. Signing in as another user, or signing out, gives the typed data up after
// the question ("Abbrechen" asks for the sign-in again); the session then ends as a sign-out does,
// the login page saying why.
QCoro::Task<void> signInOverKeptForms(platform::ProviderContainer* container, QWidget* window);

// The dialog of the topmost open dialog of `window` (or the window itself), where a question over
// everything the window shows goes.
QWidget* topmostDialogOf(QWidget* window);

}  // namespace velmora
