// Without a language picked by the user, the application writes dates and numbers in the language
// of its texts (the first system language it speaks, else German) — never in the system's own
// locale when that is one it has no texts for (such as "C" on a bare machine). Qt's own dialogs and
// buttons speak the language of the interface and follow its switch.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeView>

#include "app_road_fixture.h"
#include "core/providers/app_localizations_provider.h"
#include "core/utils/app_locale_resolution.h"
#include "shared/utils/qt_native_file_dialogs.h"

using namespace velmora;

namespace {

class AppLanguageRoad : public test::AppRoadFixture {};

TEST_F(AppLanguageRoad, WithoutAPickedLanguageDatesFollowTheTexts) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  ASSERT_FALSE(container().read(appLocaleProvider).has_value());
  const AppLocalizations* l10n = container().read(appLocalizationsProvider);
  EXPECT_EQ(QLocale().name().left(2), l10n->localeName().left(2));
  EXPECT_EQ(QLocale().name(), resolveAppLocale(std::nullopt).name());
}

// The application's "Save As" dialog, opened after each switch of the language: its title and its
// buttons (Qt's own texts) are those of the language picked.
TEST_F(AppLanguageRoad, QtsOwnDialogsSpeakTheLanguageOfTheInterface) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  struct Case {
    QLocale::Language language;
    QString title;
    QStringList buttons;
  };
  const Case cases[] = {
      {QLocale::German, QStringLiteral("Speichern unter"), {QStringLiteral("Speichern"), QStringLiteral("Abbrechen")}},
      {QLocale::French, QStringLiteral("Enregistrer sous"), {QStringLiteral("Enregistrer"), QStringLiteral("Annuler")}},
      {QLocale::Italian, QStringLiteral("Salva come"), {QStringLiteral("Salva"), QStringLiteral("Annulla")}},
      {QLocale::English, QStringLiteral("Save As"), {QStringLiteral("Save"), QStringLiteral("Cancel")}},
      {QLocale::German, QStringLiteral("Speichern unter"), {QStringLiteral("Speichern"), QStringLiteral("Abbrechen")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
    container().notifier(appLocaleProvider).setLocale(QLocale(c.language));
    ASSERT_TRUE(pumpUntil([&] { return QLocale().language() == c.language; }));
    QtNativeFileDialogs dialogs;
    auto task = dialogs.saveFile(QStringLiteral("Bericht.pdf"), {});
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QFileDialog*>(top); shown && shown->isVisible()) dialog = shown;
      return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), c.title);
    QStringList buttons;
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons())
      buttons << button->text().remove(QLatin1Char('&'));
    buttons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
    dialog->reject();
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    EXPECT_TRUE(test::run(std::move(task)).paths.isEmpty());
  }
}

// Qt's folder picker writes the list's dates in the interface's language too (no English month
// in a German interface), and each column of the list is as wide as its title and its values.
TEST_F(AppLanguageRoad, TheFolderPickersListShowsTheInterfacesDatesInColumnsThatFit) {
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Ablage")));
  const QDateTime modified = QFileInfo(folder.filePath(QStringLiteral("Ablage"))).lastModified();
  for (const QLocale::Language language : {QLocale::German, QLocale::French, QLocale::English}) {
    SCOPED_TRACE(QLocale::languageToString(language).toStdString());
    container().notifier(appLocaleProvider).setLocale(QLocale(language));
    ASSERT_TRUE(pumpUntil([&] { return QLocale().language() == language; }));
    QtNativeFileDialogs dialogs;
    auto task = dialogs.directory(QStringLiteral("OK"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QFileDialog*>(top); shown && shown->isVisible()) dialog = shown;
      return dialog != nullptr;
    }));
    dialog->setDirectory(folder.path());
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    const auto row = [&](int column) { return list->model()->index(0, column, list->rootIndex()); };
    ASSERT_TRUE(pumpUntil([&] {
      return list->model()->rowCount(list->rootIndex()) == 1 && !row(3).data().toString().isEmpty();
    }));
    EXPECT_EQ(row(3).data().toString(), QLocale(language).toString(modified, QLocale::ShortFormat));
    QHeaderView* header = list->header();
    QAbstractItemView* rows = list;  // what each column's values need
    for (int column = 0; column < 4; ++column) {
      if (header->isSectionHidden(column)) continue;
      const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
      ASSERT_TRUE(pumpUntil([&] { return header->sectionSize(column) >= rows->sizeHintForColumn(column); }))
          << title.toStdString() << ": " << header->sectionSize(column) << " < " << rows->sizeHintForColumn(column);
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << title.toStdString();
    }
    dialog->reject();
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }));
    EXPECT_TRUE(test::run(std::move(task)).paths.isEmpty());
  }
}

}  // namespace
