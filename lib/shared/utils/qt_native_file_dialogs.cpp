/*
 * Shows Qt file dialogs for opening files, saving a file and choosing a folder, as coroutines.
 * Each entry point creates a dialog parented to the active window and configures its mode and
 * filters. `run` then adjusts the list, opens the dialog non-blockingly and awaits `finished`. It
 * collects the chosen paths into a `FileDialogOutcome` and deletes the dialog later.
 * `installQtNativeFileDialogs` registers this implementation with `FileImportService`.
 */
#include "shared/utils/qt_native_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QTreeView>
#include <qcorosignal.h>

namespace velmora {

namespace {

// The dialog is widened to at least this many pixels; it never shrinks below its current size.
constexpr int kMinimumDialogWidth = 760;

// When no window is active this is null, and the dialog opens as a top-level window.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// The file list's dates as the interface writes them: Qt's own list writes them in the system's
// locale (an English month in a German interface).
class InterfaceDatesProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  // Only the displayed text of the date column is replaced. Sorting and every other role keep the
  // source model's values.
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == kDateColumn && role == Qt::DisplayRole) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        const QDateTime modified = files->lastModified(mapToSource(index));
        // `QLocale()` is the default locale the application sets, not the system locale. A missing
        // date shows as empty text.
        return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
      }
    }
    return QIdentityProxyModel::data(index, role);
  }

  // Column 3 is the last-modified column of `QFileSystemModel`.
  static constexpr int kDateColumn = 3;
};

// Qt's own dialog (where the desktop offers none): dates in the interface's language, and the
// list's columns as wide as their titles and values, the name taking the room left.
void prepare(QFileDialog* dialog) {
  // The proxy is parented to the dialog and goes away with it.
  dialog->setProxyModel(new InterfaceDatesProxy(dialog));
  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  // Without a list view of that name, the columns and size are left as Qt set them.
  if (!list) return;
  QHeaderView* header = list->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::ResizeToContents);
  // All columns size to their contents except the name column, which takes the remaining width;
  // stretching the last section is turned off so it does not compete.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  const QSize wanted(kMinimumDialogWidth, dialog->sizeHint().height());
  dialog->resize(dialog->size().expandedTo(wanted));
}

// The QPointer notices if the dialog is destroyed while the coroutine waits. In that case an empty
// outcome is returned and nothing is read from the dialog.
QCoro::Task<FileDialogOutcome> run(QFileDialog* dialog) {
  QPointer<QFileDialog> guard(dialog);
  prepare(dialog);
  dialog->open();
  const int code = co_await qCoro(dialog, &QDialog::finished);
  FileDialogOutcome outcome;
  if (!guard) co_return outcome;
  // A rejected dialog yields empty paths and no folder. The folder is filled only for save
  // dialogs.
  if (code == QDialog::Accepted) {
    outcome.paths = guard->selectedFiles();
    if (guard->acceptMode() == QFileDialog::AcceptSave) outcome.folder = guard->directory().absolutePath();
  }
  // Deleted on either result, after its values have been read.
  guard->deleteLater();
  co_return outcome;
}

}  // namespace

// For example, label "Images" with extensions {png, jpg} gives "Images (*.png *.jpg)". Missing or
// empty extensions give "Images (*)", which accepts every file.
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
  // `multiple` chooses between one or many existing files; names of files that do not exist cannot
  // be accepted.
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
  // Pre-fills the file name field with the suggested name.
  dialog->selectFile(suggestedName);
  QStringList filters;
  for (const AcceptedTypeGroup& g : groups) filters << nameFilter(g);
  // With no groups, the dialog keeps its default filter.
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  co_return co_await run(dialog);
}

QCoro::Task<FileDialogOutcome> QtNativeFileDialogs::directory(const QString& confirmButtonText) {
  auto* dialog = new QFileDialog(dialogParent());
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  // Only the accept button's text changes; the rest of the dialog keeps Qt's labels.
  dialog->setLabelText(QFileDialog::Accept, confirmButtonText);
  co_return co_await run(dialog);
}

// Replaces whatever dialogs `FileImportService` held with a new instance of this class.
void installQtNativeFileDialogs() { FileImportService::setDialogs(std::make_shared<QtNativeFileDialogs>()); }

}  // namespace velmora
