// The screens as users meet them, at the window's default size (1280 x 820) and at its minimum
// width: the rail's labels whole in every language, icons and texts on coloured buttons of the
// dark theme that stand out from their fill, and a person search high enough for several hits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

#include "core/providers/app_localizations_provider.h"
#include "core/providers/theme_provider.h"
#include "core/shell/main_navigation.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "key_management_ui/key_management_app_fixture.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "shared/theme/app_theme.h"
#include "support/painted_colours.h"
#include "support/screenshots.h"
#include "worktime_ui/worktime_app_fixture.h"

namespace velmora::test {
namespace {

// ---- the rail's labels ----------------------------------------------------------------------

class RailLabelsRoad : public AppRoadFixture {
 protected:
  void SetUp() override {
    AppRoadFixture::SetUp();
    storeTokensOf(QStringLiteral("anna.muster"));
  }
};

// The width the style gives a tool button's label: the button inside its frame.
int labelRoom(const QToolButton* button) {
  QStyleOptionToolButton option;
  option.initFrom(button);
  option.rect = button->rect();
  const QRect inner =
      button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, button);
  const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  return inner.width() - 2 * frame;
}

// Every destination of the rail shows its whole label, each line within the button, in the four
// languages, at the default size and at the smallest the window allows; the buttons all fit into
// the rail's height.
TEST_F(RailLabelsRoad, EveryLabelShowsWholeInEveryLanguageAndWindowSize) {
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown(); }, 15000));
  MainNavigation* rail = shell()->findChild<MainNavigation*>();
  ASSERT_NE(rail, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return rail->tabs().size() >= 5; }, 10000)) << rail->tabs().size();
  for (const QSize windowSize : {QSize(1280, 820), QSize(1050, 600)}) {
    window_->resize(windowSize);
    for (const char* language : {"de", "en", "fr", "it"}) {
      SCOPED_TRACE(std::string(language) + " at " + std::to_string(windowSize.width()) + "x" +
                   std::to_string(windowSize.height()));
      container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
      container().flush();
      const AppLocalizations& l10n = *container().read(appLocalizationsProvider);
      ASSERT_TRUE(pumpUntil([&] {
        QToolButton* first = rail->button(0);
        return first && QString(first->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')) ==
                            localizedTabLabel(l10n, rail->tabs()[0]);
      }));
      saveScreenshot(window_.get(),
                     QStringLiteral("rail-%1-%2").arg(QString::fromLatin1(language)).arg(windowSize.width()));
      const QWidget* strip = rail->parentWidget();
      for (std::size_t i = 0; i < rail->tabs().size(); ++i) {
        QToolButton* button = rail->button(static_cast<int>(i));
        ASSERT_NE(button, nullptr);
        const QString label = localizedTabLabel(l10n, rail->tabs()[i]);
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(QString(button->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), label);
        const QFontMetrics metrics(button->font());
        for (const QString& line : button->text().split(QLatin1Char('\n'))) {
          EXPECT_LE(metrics.horizontalAdvance(line), labelRoom(button)) << line.toStdString();
          EXPECT_EQ(metrics.elidedText(line, Qt::ElideMiddle, labelRoom(button)), line);
        }
        EXPECT_GE(button->height(), button->sizeHint().height()) << "all lines of the label fit";
        const QRect inStrip(button->mapTo(strip, QPoint(0, 0)), button->size());
        EXPECT_TRUE(strip->rect().contains(inStrip));
      }
    }
  }
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de_CH")));
}

// ---- icons and texts on coloured buttons of the dark theme ------------------------------------

class ColouredButtonsRoad : public WorktimeAppFixture {};

struct ButtonContrast {
  QString name;
  double icon = 1;
  double text = 1;
};

// The icon against the fill: the button drawn with its icon and with a blank one of the same size
// (the same layout); where the two differ is the icon. The text against the fill: the strongest
// colour left on the fill without the icon.
ButtonContrast measureButton(QPushButton* button) {
  ButtonContrast measured{button->text(), 1, 1};
  const QImage with = button->grab().toImage();
  const QIcon icon = button->icon();
  QPixmap blank(button->iconSize());
  blank.fill(Qt::transparent);
  button->setIcon(QIcon(blank));
  const QImage without = button->grab().toImage();
  button->setIcon(icon);
  measured.icon = paintedChange(with, without, 3.0).strongest;
  const int corner = 6;  // the rounded corners mix the fill with what is behind the button
  const QRect inner = without.rect().adjusted(corner, corner, -corner, -corner);
  const QColor fill = mostCommonColour(without, inner);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x)
      measured.text = std::max(measured.text, contrastRatio(QColor::fromRgb(without.pixel(x, y)), fill));
  return measured;
}

// On the work-time tab and the events tab of the dark theme, every button with a coloured fill (the
// command bars' main actions, the date pickers) shows its icon at 3:1 at least against the fill and
// its text at 4.5:1.
TEST_F(ColouredButtonsRoad, IconsAndTextsStandOutFromTheFillInTheDarkTheme) {
  openWorktime();
  container().notifier(themeControllerProvider).setMode(ThemeMode::dark);
  container().flush();
  int measuredButtons = 0;
  for (const AppTabId tab : {AppTabId::worktime, AppTabId::events}) {
    SCOPED_TRACE(tab == AppTabId::worktime ? "work time" : "events");
    ASSERT_TRUE(selectTab(tab));
    const auto filledWithIcon = [&] {
      std::vector<QPushButton*> found;
      for (QPushButton* button : window_->findChildren<QPushButton*>()) {
        const QString variant = button->property(ButtonVariant::kProperty).toString();
        if (button->isVisible() && button->isEnabled() && !button->icon().isNull() &&
            (variant == QLatin1String(ButtonVariant::kFilled) ||
             variant == QLatin1String(ButtonVariant::kTonal)))
          found.push_back(button);
      }
      return found;
    };
    ASSERT_TRUE(pumpUntil([&] { return !filledWithIcon().empty(); }, 10000));
    saveScreenshot(
        window_.get(),
        QStringLiteral("coloured-buttons-dark-%1").arg(tab == AppTabId::worktime ? "worktime" : "events"));
    for (QPushButton* button : filledWithIcon()) {
      const ButtonContrast measured = measureButton(button);
      SCOPED_TRACE(measured.name.toStdString());
      EXPECT_GE(measured.icon, 3.0);
      EXPECT_GE(measured.text, 4.5);
      ++measuredButtons;
    }
  }
  EXPECT_GE(measuredButtons, 3);
  container().notifier(themeControllerProvider).setMode(ThemeMode::light);
  container().flush();
}

// ---- the person search ----------------------------------------------------------------------

class PersonSearchHeightRoad : public KeyManagementAppFixture {
 protected:
  KeyDistributionForm* form() const {
    KeyManagementPage* page = shown<KeyManagementPage>();
    KeyDistributionForm* f = page ? page->form() : nullptr;
    return f && f->isVisible() ? f : nullptr;
  }
};

// "Person suchen" of the key form opens the search high enough to show several hits whole, at the
// default window size and at the lowest the window allows.
TEST_F(PersonSearchHeightRoad, TheSearchShowsSeveralHitsAtOnce) {
  openKeyManagement();
  for (const QSize windowSize : {QSize(1280, 820), QSize(1050, 600)}) {
    SCOPED_TRACE(std::to_string(windowSize.width()) + "x" + std::to_string(windowSize.height()));
    window_->resize(windowSize);
    if (!form()) {
      clickTile(QStringLiteral("SZ-12"));
      pressBar(QStringLiteral("Neue Ausgabe"));
    }
    ASSERT_TRUE(pumpUntil([&] { return form() != nullptr; }, 10000));
    QTest::mouseClick(form()->personSearchButton(), Qt::LeftButton);
    PersonSearchDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<PersonSearchDialog*>(top); shown && shown->isVisible())
              dialog = shown;
          return dialog != nullptr && dialog->input()->hasFocus();
        },
        10000));
    QTest::keyClicks(dialog->input(), QStringLiteral("er"));
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil(
        [&] {
          return dialog->content() == PersonSearchDialog::Content::results &&
                 !dialog->controller()->isLoading();
        },
        10000));
    ASSERT_GE(dialog->tiles().size(), 5);
    QCoreApplication::processEvents();
    saveScreenshot(dialog, QStringLiteral("person-search-%1").arg(windowSize.height()));
    // The hits wholly inside the dialog's shown part.
    int whole = 0;
    for (PersonSearchResultTile* tile : dialog->tiles()) {
      QWidget* viewport = tile->parentWidget()->parentWidget();
      const QRect inViewport(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
      const QRect inDialog(tile->mapTo(dialog, QPoint(0, 0)), tile->size());
      if (viewport->rect().contains(inViewport) && dialog->rect().contains(inDialog)) ++whole;
    }
    EXPECT_GE(whole, 4) << "dialog " << dialog->height() << " px high";
    EXPECT_LE(dialog->height(), window_->height()) << "within the window";
    const QPointer<PersonSearchDialog> guard(dialog);
    QTest::keyClick(dialog->input(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !guard || !guard->isVisible(); }));
  }
}

}  // namespace
}  // namespace velmora::test
