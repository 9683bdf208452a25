/*
 * Builds one sample page of shared components and saves it as a PNG once per theme. samplePage
 * fills a left column with labels in several text roles and regions, the four button kinds, input
 * fields, a chip selector, a mode switch and a list tile. Its right column holds message cards of
 * each type and a row of icon pixmaps. For each theme the test applies it through the
 * AppThemeManager singleton, builds a fresh page, grabs it and checks a corner pixel against the
 * theme's scaffold background. It then saves the image and finally reapplies the light theme.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shell/app_message/app_message_card.h"
#include "shared/components/app_buttons.h"
#include "shared/components/chip_selector.h"
#include "shared/components/email_field.h"
#include "shared/components/list_tile_row.h"
#include "shared/components/mode_switch.h"
#include "shared/components/password_field.h"
#include "shared/components/read_only_field.h"
#include "shared/extensions/text_style_extensions.h"
#include "shared/theme/app_icons.h"
#include "shared/theme/app_theme.h"
#include "support/screenshots.h"

using namespace velmora;

namespace {

// Returns a new widget without a parent, which the caller owns. Every child is parented to page,
// so deleting the page frees all of them. The test builds a new page after each theme switch.
QWidget* samplePage() {
  auto* page = new QWidget;
  // Auto-fill paints the palette's window colour behind the children, and that is the pixel the
  // test compares with scaffoldBackground.
  page->setAutoFillBackground(true);
  auto* columns = new QHBoxLayout(page);
  columns->setContentsMargins(24, 24, 24, 24);
  columns->setSpacing(32);

  auto* left = new QVBoxLayout();
  left->setSpacing(10);
  // Each call creates a label, styles it for the given role and region and appends it to the left
  // column. It captures page and left by reference, so it may only run inside this function.
  auto add = [&](UITextRole role, UIRegion region, const QString& text) {
    auto* l = new QLabel(text, page);
    VelmoraTextStylesX::apply(l, role, region);
    left->addWidget(l);
  };
  add(UITextRole::headline, UIRegion::content, QStringLiteral("Velmora Duza"));
  add(UITextRole::title, UIRegion::dialog, QStringLiteral("Titel im Dialog"));
  add(UITextRole::body, UIRegion::content, QStringLiteral("Fliesstext im Inhalt, bodyMedium."));
  add(UITextRole::label, UIRegion::toolbar, QStringLiteral("Beschriftung in der Werkzeugleiste"));
  add(UITextRole::title, UIRegion::treeView, QStringLiteral("Titel im Baum (titleXs)"));
  add(UITextRole::label, UIRegion::sidebar, QStringLiteral("Seitenleiste (labelXxs)"));

  auto* buttons = new QHBoxLayout();
  // The last argument of the first three buttons is a code point passed to the button factory; the
  // text button is created without one.
  buttons->addWidget(createFilledButton(QStringLiteral("Speichern"), page, UIRegion::content, 0xE550));
  buttons->addWidget(createTonalButton(QStringLiteral("Neu laden"), page, UIRegion::content, 0xE514));
  buttons->addWidget(createOutlinedButton(QStringLiteral("Logo wählen"), page, UIRegion::content, 0xF120));
  buttons->addWidget(createTextButton(QStringLiteral("Abbrechen"), page));
  // The stretch after the buttons keeps them at their natural widths on the left instead of
  // spreading them across the row.
  buttons->addStretch(1);
  left->addLayout(buttons);

  auto* email = new EmailField(page);
  email->lineEdit()->setText(QStringLiteral("anna.meier@example.org"));
  left->addWidget(email);
  auto* password = new PasswordField(page);
  password->lineEdit()->setText(QStringLiteral("geheim"));
  left->addWidget(password);
  auto* focused = new QLineEdit(page);
  focused->setPlaceholderText(QStringLiteral("Suchen…"));
  left->addWidget(focused);
  left->addWidget(new ReadOnlyField(QStringLiteral("Ferienanspruch"), QStringLiteral("25 Tage"), page));
  // Four options keyed 0 to 3, with key 1 preselected; the third argument is passed as nullptr.
  left->addWidget(
      new ChipSelector({{0, "Alle"}, {1, "Personen"}, {2, "Events"}, {3, "Dokumente"}}, {1}, nullptr, page));
  left->addWidget(new ActiveDataViewModeSwitch({.value = ActiveDataViewMode::allData,
                                                .onChanged = [](ActiveDataViewMode) {},
                                                .offLabel = "Nur aktive",
                                                .onLabel = "Alle Daten"},
                                               page));
  left->addWidget(new ListTileRow({.leadingKind = AppLeadingKind::icon,
                                   .icon = 0xE2A3u,
                                   .title = "Ordner Finanzen",
                                   .subtitle = QStringLiteral("12 Dokumente"),
                                   .onTap = [] {}},
                                  page));
  // The stretch pushes the left widgets to the top. The left column gets stretch factor 1, so it
  // takes whatever width the right column does not need.
  left->addStretch(1);
  columns->addLayout(left, 1);

  auto* right = new QVBoxLayout();
  right->setSpacing(6);
  // Builds one AppMessage and adds its card to the right column. Title and progress are optional.
  // When action is true, the message gets a retry label and a coroutine that returns at once, so
  // the card has an action that does nothing.
  auto card = [&](AppMessageType type, const QString& text, std::optional<QString> title,
                  std::optional<AppMessageProgress> progress = std::nullopt, bool action = false) {
    AppMessage m;
    m.type = type;
    m.message = text;
    m.title = title;
    m.progress = progress;
    if (action) {
      m.actionLabel = QStringLiteral("Erneut versuchen");
      m.onAction = []() -> QCoro::Task<void> { co_return; };
    }
    right->addWidget(new AppMessageCard(m, nullptr, page));
  };
  card(AppMessageType::info, QStringLiteral("Neue Version verfügbar."), std::nullopt);
  card(AppMessageType::success, QStringLiteral("Dokument gespeichert."), QStringLiteral("Gespeichert"));
  card(AppMessageType::warning,
       QStringLiteral("Die Verbindung ist langsam; Änderungen werden später übertragen."),
       QStringLiteral("Warnung"));
  card(AppMessageType::error, QStringLiteral("Der Server antwortet nicht."), QStringLiteral("Fehler"),
       std::nullopt, true);
  card(AppMessageType::info, QStringLiteral("Ordner werden importiert"), QStringLiteral("Import"),
       AppMessageProgress{3, 10, QStringLiteral("Rechnung.pdf")});
  auto* icons = new QHBoxLayout();
  for (std::uint32_t cp : {0xE16Au, 0xE33Du, 0xF0624u, 0xF06BBu, 0xE2A3u, 0xE491u, 0xF072Bu, 0xE567u}) {
    auto* l = new QLabel(page);
    // Each icon is drawn at 24 in the current theme's primary colour. The light and dark
    // screenshots therefore differ in this row too.
    l->setPixmap(AppIcons::pixmap(cp, 24, currentTheme().colorScheme.primary, 1.0));
    icons->addWidget(l);
  }
  right->addLayout(icons);
  right->addStretch(1);
  columns->addLayout(right);
  return page;
}

TEST(ScreenshotTest, SamplePageInLightAndDarkTheme) {
  const QString dir = test::screenshotDir();
  // An empty directory would turn the save paths into paths starting with a slash, so the test
  // stops before writing anything.
  ASSERT_FALSE(dir.isEmpty());
  // Light comes first, then dark, giving shared_sample_light.png and shared_sample_dark.png.
  for (const auto& [name, theme] : {std::pair{QStringLiteral("light"), buildLightTheme()},
                                    std::pair{QStringLiteral("dark"), buildDarkTheme()}}) {
    AppThemeManager::instance().apply(theme);
    // The unique_ptr deletes the page at the end of each pass, so the dark pass draws a newly
    // built page instead of recolouring the light one.
    std::unique_ptr<QWidget> page(samplePage());
    page->resize(980, 720);
    page->show();
    // Processing events lets the pending show, layout and paint events run before the grab.
    QApplication::processEvents();
    const QImage image = page->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The page background is the theme's surface.
    EXPECT_EQ(image.pixelColor(2, 2).rgb(), theme.scaffoldBackground.rgb());
    EXPECT_TRUE(image.save(dir + QStringLiteral("/shared_sample_") + name + QStringLiteral(".png")));
  }
  // The theme manager is a process-wide singleton and the loop leaves it dark, so light is
  // restored for the tests that follow.
  AppThemeManager::instance().apply(buildLightTheme());
}

}  // namespace
