#pragma once
// The questions the application asks (its dialogs with a title), answered from a queue as a user
// clicks: each answered question is kept with its title, and with the dialog, so that a test can
// check that the question went after the answer. Dialogs without a queued answer are left alone.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/event_pump.h"

namespace velmora::test {

class QuestionAnswers {
 public:
  QuestionAnswers() {
    AppDialog::setResponder([this](AppDialog* dialog) {
      const auto* title = dialog->findChild<ElidedLabel*>(QStringLiteral("dialogTitle"));
      if (answers_.empty() || !title) return;
      QAbstractButton* button = dialog->button(answers_.front());
      if (!button || button->window() != dialog) return;
      answers_.pop_front();
      titles_ << title->text();
      QString defaultButton;
      for (QPushButton* candidate : dialog->findChildren<QPushButton*>())
        if (candidate->isDefault()) defaultButton = candidate->text().remove(QLatin1Char('&'));
      defaults_ << defaultButton;
      dialogs_.emplace_back(dialog);
      button->click();
    });
  }
  ~QuestionAnswers() { AppDialog::setResponder(nullptr); }
  QuestionAnswers(const QuestionAnswers&) = delete;
  QuestionAnswers& operator=(const QuestionAnswers&) = delete;

  // The button the next question is answered with.
  void answer(const QString& button) { answers_.push_back(button); }
  // The titles of the questions answered so far.
  const QStringList& asked() const { return titles_; }
  // The button Enter would have pressed in each of them (empty: none).
  const QStringList& defaultButtons() const { return defaults_; }
  // Whether every answered question has gone.
  bool allGone() const {
    for (const QPointer<AppDialog>& dialog : dialogs_)
      if (dialog && dialog->isVisible()) return false;
    return true;
  }
  bool pending() const { return !answers_.empty(); }

  // Does `leave` with "Abbrechen" queued for the question it raises: whether exactly one question,
  // "Ungespeicherte Änderungen verwerfen?", came and has gone again (the caller then checks that
  // what was typed stayed).
  bool cancelledDiscardOn(const std::function<void()>& leave) {
    const qsizetype before = titles_.size();
    answer(QStringLiteral("Abbrechen"));
    leave();
    if (!fake::pumpUntil([&] { return titles_.size() == before + 1; })) return false;
    if (titles_.back() != QStringLiteral("Ungespeicherte Änderungen verwerfen?")) return false;
    if (!fake::pumpUntil([&] { return allGone(); })) return false;
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    return titles_.size() == before + 1;
  }

 private:
  std::deque<QString> answers_;
  QStringList titles_;
  QStringList defaults_;
  std::vector<QPointer<AppDialog>> dialogs_;
};

}  // namespace velmora::test
