/*
 * Asks what to do after a failed save, using up to two app dialogs. The first dialog offers keep
 * running, discard and retry, and each button pops with the matching SaveFailedDecision as an int.
 * Retry and keep are returned directly, and a dismissal returns nothing. Discard opens a second
 * dialog over the same caller. Only a true answer there yields discard, and every other ending
 * falls back to keep running. Both dialogs use textBlock for their body.
 */
#include "shared/dialogs/save_failed_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/theme/app_theme.h"
#include "shared/components/app_buttons.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

namespace {

// Stacks the message and, only when it is not empty, the detail in a column with no margins and 8
// of spacing. The detail takes the body style recoloured to the scheme's onSurfaceVariant.
QWidget* textBlock(AppDialog& dialog, const QString& message, const QString& detail) {
  auto* box = new QWidget(&dialog);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* text = new ElidedLabel(message, 1000, box);
  text->setTextStyle(VelmoraTextStylesX::textStyle(&dialog, UITextRole::body, UIRegion::dialog));
  column->addWidget(text);
  if (!detail.isEmpty()) {
    auto* more = new ElidedLabel(detail, 1000, box);
    more->setTextStyle(VelmoraTextStylesX::textStyle(&dialog, UITextRole::body, UIRegion::dialog)
                           .withColor(currentTheme().colorScheme.onSurfaceVariant));
    column->addWidget(more);
  }
  return box;
}

// The enum values are kept as ints because the dialog result is a QVariant that is read with
// toInt(). They depend on the enum's explicit 0, 1 and 2.
constexpr int kRetry = static_cast<int>(SaveFailedDecision::retry);
constexpr int kKeep = static_cast<int>(SaveFailedDecision::keepRunning);
constexpr int kDiscard = static_cast<int>(SaveFailedDecision::discard);

}  // namespace

namespace {

// Built outside the coroutine: g++ 12 mishandles lambdas that capture coroutine locals.
AppDialogOptions firstOptions(const SaveFailedDialogTexts& texts) {
  AppDialogOptions options;
  options.title = texts.title;
  // With barrierDismissible set, a click beside the dialog closes it with no button. The result is
  // then invalid, and showSaveFailedDialog returns nullopt.
  options.barrierDismissible = true;
  options.actionsBuilder = [texts](AppDialog& dialog) {
    // The buttons come in the order keep, discard, retry. Retry is the only filled button, and
    // discard uses the danger text style.
    QPushButton* keep = createTextButton(texts.keepRunningLabel, &dialog, UIRegion::dialog);
    QPushButton* discard = createDangerTextButton(texts.discardLabel, &dialog, UIRegion::dialog);
    QPushButton* retry = createFilledButton(texts.retryLabel, &dialog, UIRegion::dialog);
    QObject::connect(keep, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(kKeep); });
    QObject::connect(discard, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(kDiscard); });
    QObject::connect(retry, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(kRetry); });
    return QList<QWidget*>{keep, discard, retry};
  };
  return options;
}

DialogContentBuilder firstContent(const SaveFailedDialogTexts& texts) {
  return [texts](AppDialog& dialog) { return textBlock(dialog, texts.message, texts.detail); };
}

AppDialogOptions confirmOptions() {
  AppDialogOptions confirm;
  confirm.title = QStringLiteral("Wirklich beenden?");
  // Dismissing this confirmation counts like "Abbrechen": the result is not true, so the outcome
  // is keepRunning.
  confirm.barrierDismissible = true;
  confirm.actionsBuilder = [](AppDialog& dialog) {
    QPushButton* cancel = createTextButton(QStringLiteral("Abbrechen"), &dialog, UIRegion::dialog);
    QPushButton* end = createFilledButton(QStringLiteral("Trotzdem beenden"), &dialog, UIRegion::dialog);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(false); });
    QObject::connect(end, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(true); });
    return QList<QWidget*>{cancel, end};
  };
  return confirm;
}

DialogContentBuilder confirmContent() {
  return [](AppDialog& dialog) {
    return textBlock(dialog,
                     QStringLiteral("Das beendet die Session ohne zu speichern. Das kann nicht rückgängig "
                                    "gemacht werden."),
                     QString());
  };
}

}  // namespace

QCoro::Task<std::optional<SaveFailedDecision>> showSaveFailedDialog(QWidget* context,
                                                                    const SaveFailedDialogTexts& texts) {
  // A QPointer is used because the caller may be destroyed while the first dialog shows, and the
  // second dialog needs it still alive.
  QPointer<QWidget> caller(context);
  const QVariant first = co_await showAppDialog(context, firstContent(texts), firstOptions(texts));
  if (!first.isValid()) co_return std::nullopt;
  // Any other int falls through to the discard path, kDiscard included.
  const int answer = first.toInt();
  if (answer == kRetry) co_return SaveFailedDecision::retry;
  if (answer == kKeep) co_return SaveFailedDecision::keepRunning;
  // Discard: make sure, unless the caller is gone already.
  if (!caller) co_return SaveFailedDecision::keepRunning;
  // Example: the first dialog answers 2 (discard), then "Trotzdem beenden" pops true and the
  // result is discard. "Abbrechen" or a dismissal gives keepRunning here, never nullopt.
  const QVariant sure = co_await showAppDialog(caller.data(), confirmContent(), confirmOptions());
  co_return sure.isValid() && sure.toBool() ? SaveFailedDecision::discard : SaveFailedDecision::keepRunning;
}

}  // namespace velmora
