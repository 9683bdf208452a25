#include "shared/utils/qt_native_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <qcorosignal.h>

namespace velmora {

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QCoro::Task<FileDialogOutcome> run(QFileDialog* dialog) {
  QPointer<QFileDialog> guard(dialog);
  dialog->open();
  const int code = co_await qCoro(dialog, &QDialog::finished);
  FileDialogOutcome outcome;
  if (!guard) co_return outcome;
  if (code == QDialog::Accepted) {
    outcome.paths = guard->selectedFiles();
    if (guard->acceptMode() == QFileDialog::AcceptSave) outcome.folder = guard->directory().absolutePath();
  }
  guard->deleteLater();
  co_return outcome;
}

}  // namespace

QString QtNativeFileDialogs::nameFilter(const AcceptedTypeGroup& group) {
  QStringList patterns;
  if (group.extensions && !group.extensions->isEmpty()) {
    for (const QString& ext : *group.extensions) patterns << QStringLiteral("*.") + ext;
  } else {
    patterns << QStringLiteral("*");
  }
  return QStringLiteral("%1 (%2)").arg(group.label, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<FileDialogOutcome> QtNativeFileDialogs::openFiles(const AcceptedTypeGroup& group, bool multiple) {
  auto* dialog = new QFileDialog(dialogParent(), group.label);
  dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(nameFilter(group));
  co_return co_await run(dialog);
}

QCoro::Task<FileDialogOutcome> QtNativeFileDialogs::saveFile(const QString& suggestedName,
                                                             const QList<AcceptedTypeGroup>& groups) {
  auto* dialog = new QFileDialog(dialogParent());
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->selectFile(suggestedName);
  QStringList filters;
  for (const AcceptedTypeGroup& g : groups) filters << nameFilter(g);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  co_return co_await run(dialog);
}

QCoro::Task<FileDialogOutcome> QtNativeFileDialogs::directory(const QString& confirmButtonText) {
  auto* dialog = new QFileDialog(dialogParent());
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setLabelText(QFileDialog::Accept, confirmButtonText);
  co_return co_await run(dialog);
}

void installQtNativeFileDialogs() { FileImportService::setDialogs(std::make_shared<QtNativeFileDialogs>()); }

}  // namespace velmora
