// The key-management page as a user drives it: the overview, a key set's summary and the
// distribution form follow the drawer's selection; the form refuses bad input, takes a person
// from the person search, saves and returns; the grids filter as one types and picks filters.
#include <gtest/gtest.h>

#include "core/widgets/load_failure_panel.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include "core/providers/app_localizations_provider.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "features/person_search/presentation/widgets/person_search_result_tile.h"
#include "key_page_fixture.h"
#include "support/screen_measures.h"
#include "modules/key_management/presentation/form/form_widgets/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/form_widgets/key_form_responsive.h"
#include "modules/key_management/presentation/form/form_widgets/key_summary_overview.h"
#include "modules/key_management/presentation/form/form_widgets/room_assignment_section.h"
#include "modules/key_management/presentation/widgets/add_room_assignment_dialog.h"
#include "shared/components/elided_label.h"
#include "shared/dialogs/app_dialog.h"
#include "testing/fake_backend/fault_injector.h"

namespace velmora::test {
namespace {

class KeyManagementPageRoad : public KeyPageFixture {};

TEST_F(KeyManagementPageRoad, TheOverviewTheKeySetSummaryAndTheFormFollowTheSelection) {
  openPage();
  // With nothing selected in the drawer, the page shows the overview.
  KeySummaryOverview* overview = page_->overview();
  ASSERT_TRUE(overview->isVisible());
  // Active key sets only, sorted by number; three distributions are lent out.
  EXPECT_EQ(columnTexts(overview->grid(), 0),
            (QStringList{QStringLiteral("HS-01"), QStringLiteral("KR-21"), QStringLiteral("SZ-12")}));
  EXPECT_EQ(overview->summaryLine()->text(), QStringLiteral("3 aktuell ausgeliehen"));

  // allData adds a status column; waiting for six columns ensures the overview was rebuilt for the
  // new mode before its summary line is read.
  drawer().setActiveDataViewMode(ActiveDataViewMode::allData);
  ASSERT_TRUE(pumpUntil([&] { return overview->grid()->model()->columnCount() == 6; }));
  EXPECT_EQ(overview->summaryLine()->text(),
            QStringLiteral("4 Ausgaben insgesamt, 3 ausgeliehen, 1 zurückgegeben"));
  // Four rows: the three lent-out distributions plus the returned one.
  EXPECT_EQ(overview->grid()->model()->rowCount(), 4);

  drawer().selectKey(keySet(2));
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->isVisible(); }));
  KeyDetailSummary* summary = page_->keySummary();
  // Caption and value pairs as the summary shows them.
  const auto figures = summary->figures();
  EXPECT_TRUE(figures.contains({QStringLiteral("Anzahl Schlüssel"), QStringLiteral("5")}));
  EXPECT_TRUE(figures.contains({QStringLiteral("Ausgeliehen"), QStringLiteral("1")}));
  EXPECT_TRUE(figures.contains({QStringLiteral("Zurückgegeben"), QStringLiteral("1")}));
  KeyDataGrid* history = summary->history()->grid();
  EXPECT_EQ(columnTexts(history, 2),
            (QStringList{QStringLiteral("Verena Meier"), QStringLiteral("Thomas Schmid")}));

  // The keys pick a row and Enter opens it in the form.
  history->setFocus();
  history->setCurrentIndex(history->model()->index(0, 0));
  QTest::keyClick(history, Qt::Key_Down);
  EXPECT_EQ(history->currentIndex().row(), 1);
  QTest::keyClick(history, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
  EXPECT_EQ(page_->form()->lineEdit(QStringLiteral("vorname"))->text(), QStringLiteral("Thomas"));
  // The expected text is the returned distribution's date, formatted the way the box shows it and
  // computed through AppTime, so it uses the same clock and zone as the form.
  EXPECT_EQ(page_->form()->returnDateBox()->text(),
            AppTime::fromMillisecondsSinceEpoch(distribution(3).schluesselausgabeZurueck)
                .date()
                .toString(QStringLiteral("dd.MM.yyyy")));

  // A click on a row of another key set's history opens that distribution.
  drawer().selectKey(keySet(1));
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->isVisible(); }));
  history = page_->keySummary()->history()->grid();
  // Clicks the centre of row 0's third column, in viewport coordinates.
  QTest::mouseClick(history->viewport(), Qt::LeftButton, {},
                    history->visualRect(history->model()->index(0, 2)).center());
  ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
  KeyDistributionForm* form = page_->form();
  EXPECT_EQ(form->lineEdit(QStringLiteral("nachname"))->text(), QStringLiteral("Müller"));
  EXPECT_EQ(form->lineEdit(QStringLiteral("plzOrt"))->text(), QStringLiteral("4051 Basel"));
  EXPECT_EQ(form->lineEdit(QStringLiteral("depot"))->text(), QStringLiteral("50.0"));
  EXPECT_EQ(form->typeOfUseBox()->currentText(), QStringLiteral("Dauerhaft"));
  // A distribution that is still lent out has no return date: the box reads a dash and stays
  // disabled.
  EXPECT_EQ(form->returnDateBox()->text(), QStringLiteral("-"));
  EXPECT_FALSE(form->returnDateBox()->isEnabled());
  // A stored distribution offers its receipt, unlike the draft checked in the next test.
  EXPECT_TRUE(form->receiptButton()->isVisible());
}

TEST_F(KeyManagementPageRoad, TheLoadFailureIsShownInPlaceOfThePage) {
  fake::ActionFault fault;
  // The fault is an error item at index 0 rather than a call-level error code; the panel still
  // shows its text.
  fault.errorItems.push_back({0, communicator::VALIDATION_FAILED, "Schlüsselliste gesperrt"});
  // The fault is in place before openApp, so the very first key-set stream fails.
  backend().faults().setActionFault(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT, fault);
  storeTokensOf(QStringLiteral("anna.muster"));
  openApp();
  ASSERT_TRUE(pumpUntil([&] { return shellFrameShown() && shell()->activeTenantId(); }, 15000));
  // The page is built on a bare host once the shell has an active tenant, so it loads straight
  // into the failure.
  host_ = std::make_unique<QWidget>();
  page_ = new KeyManagementPage(container(), host_.get());
  host_->show();
  ASSERT_TRUE(pumpUntil([&] { return page_->failurePanel() != nullptr; }, 10000));
  EXPECT_TRUE(page_->failurePanel()->message().startsWith(QStringLiteral("Fehler: ")));
  EXPECT_TRUE(page_->failurePanel()->message().contains(QStringLiteral("Schlüsselliste gesperrt")));
}

TEST_F(KeyManagementPageRoad, BadInputIsRefusedUnderItsFieldsAndNothingIsSent) {
  openPage();
  KeyDistributionForm* form = openDraft(2);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->receiptButton()->isVisible()) << "a draft has no receipt yet";
  // The field accepts digits only: letters are dropped while typing, so "1a2" becomes 12.
  typeInto(form->lineEdit(QStringLiteral("laufnummer")), QStringLiteral("1a2"));
  EXPECT_EQ(form->lineEdit(QStringLiteral("laufnummer"))->text(), QStringLiteral("12"))
      << "letters cannot be typed";
  typeInto(form->lineEdit(QStringLiteral("telefon")), QStringLiteral("061x 22"));
  // The phone field also drops letters but keeps the space.
  EXPECT_EQ(form->lineEdit(QStringLiteral("telefon"))->text(), QStringLiteral("061 22"));
  typeInto(form->lineEdit(QStringLiteral("vorname")), QStringLiteral("Hans; DROP"));
  typeInto(form->lineEdit(QStringLiteral("email")), QStringLiteral("hans@example.c"));
  typeInto(form->lineEdit(QStringLiteral("depot")), QStringLiteral("12,5,0"));
  typeInto(form->lineEdit(QStringLiteral("strasse")), QString::fromUtf8("Łódź 3"));
  // Forgets earlier calls, so sentDistributions() reflects only this test's saves.
  backend().recorder().clear();
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  const struct {
    const char* field;
    const char* error;
  } errors[] = {
      {"vorname", "Ungültige Sonderzeichen erkannt"},  {"nachname", "Name ist erforderlich"},
      {"email", "Bitte eine gültige E-Mail eingeben"}, {"depot", "Bitte einen gültigen Betrag eingeben"},
      {"strasse", "Ungültige Zeichen im Text"},
  };
  // Each refused field shows its own message beneath it; for example, the depot value with two
  // commas is not an amount.
  for (const auto& e : errors) {
    SCOPED_TRACE(e.field);
    QLabel* label = form->errorLabel(QString::fromLatin1(e.field));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QString::fromUtf8(e.error));
  }
  // Fields whose input was already corrected while typing show no error.
  EXPECT_FALSE(form->errorLabel(QStringLiteral("laufnummer"))->isVisible());
  EXPECT_FALSE(form->errorLabel(QStringLiteral("telefon"))->isVisible());
  // A 50 ms pump whose condition never holds, giving any queued send the chance to go out before
  // the check that none did.
  pumpUntil([] { return false; }, 50);
  EXPECT_TRUE(sentDistributions().empty());

  // Mended, the errors go with the next save and the distribution is issued.
  form->lineEdit(QStringLiteral("vorname"))->clear();
  typeInto(form->lineEdit(QStringLiteral("vorname")), QStringLiteral("Hans"));
  typeInto(form->lineEdit(QStringLiteral("nachname")), QStringLiteral("Keller"));
  // An empty e-mail passes; only the malformed one was refused.
  form->lineEdit(QStringLiteral("email"))->clear();
  form->lineEdit(QStringLiteral("depot"))->clear();
  // A comma works as the decimal separator: "12,50" is sent as 12.5.
  typeInto(form->lineEdit(QStringLiteral("depot")), QStringLiteral("12,50"));
  form->lineEdit(QStringLiteral("strasse"))->clear();
  // Blanks are trimmed and collapsed; the first word becomes the postal code and the rest the
  // place, giving 4051 and "Basel Stadt".
  typeInto(form->lineEdit(QStringLiteral("plzOrt")), QStringLiteral("  4051   Basel  Stadt "));
  QSignalSpy saved(form, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  EXPECT_TRUE(saved.first().first().toBool());
  EXPECT_FALSE(form->errorLabel(QStringLiteral("vorname"))->isVisible());
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].schluesselausgabeid(), 0) << "the draft's placeholder id stays at home";
  EXPECT_EQ(sent[0].schluesselid(), 2);
  EXPECT_EQ(sent[0].schluesselausgabelaufnummer(), 12);
  EXPECT_DOUBLE_EQ(sent[0].schluesselausgabedepot(), 12.5);
  EXPECT_EQ(sent[0].schluesselausgabeplz(), "4051");
  EXPECT_EQ(sent[0].schluesselausgabeort(), "Basel Stadt");
  EXPECT_EQ(sent[0].schluesselausgabetel(), "061 22");
  // 0 means the new distribution has no return date.
  EXPECT_EQ(sent[0].schluesselausgabezurueck(), 0);
  EXPECT_TRUE(messages().contains(QStringLiteral("Formular gespeichert")));
  // After a successful save, the drawer no longer holds a draft.
  EXPECT_FALSE(drawerState().isDraftNewDistribution);
  // The receipt button appears once the form shows the saved distribution.
  ASSERT_TRUE(pumpUntil([&] { return form->receiptButton()->isVisible(); }));
  EXPECT_EQ(page_->form(), form) << "the form stays on the saved distribution";
}

TEST_F(KeyManagementPageRoad, APersonFromTheSearchIsAppliedAndTheKeysAreReturnedOnSave) {
  openPage();
  KeyDistributionForm* form = openDraft(2);
  ASSERT_NE(form, nullptr);
  typeInto(form->lineEdit(QStringLiteral("vorname")), QStringLiteral("Peter"));
  typeInto(form->lineEdit(QStringLiteral("nachname")), QStringLiteral("Meier"));
  // The search opens prefilled with the typed first and last name, joined by a space.
  QTest::mouseClick(form->personSearchButton(), Qt::LeftButton);
  QPointer<PersonSearchDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] {
    // The dialog is looked up under the host's window, since it may only be created after the
    // click.
    dialog = host_->window()->findChild<PersonSearchDialog*>();
    return dialog && dialog->isVisible();
  }));
  EXPECT_EQ(dialog->input()->text(), QStringLiteral("Peter Meier"));
  PersonSearchResultTile* peter = nullptr;
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (PersonSearchResultTile* t : dialog->tiles())
          if (t->titleLabel()->text() == QStringLiteral("Peter Meier")) peter = t;
        return peter != nullptr;
      },
      10000));
  // personApplied fires once the tile's person has been taken into the form.
  QSignalSpy applied(form, &KeyDistributionForm::personApplied);
  QTest::mouseClick(peter, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return applied.count() == 1; }, 10000));
  // After the choice the dialog is either closed or already destroyed.
  EXPECT_TRUE(!dialog || !dialog->isVisible());
  // The person's address fills the fields that were empty before.
  EXPECT_FALSE(form->lineEdit(QStringLiteral("strasse"))->text().isEmpty());
  bool told = false;
  for (const QString& m : messages())
    told = told || (m.startsWith(QStringLiteral("Person ")) && m.endsWith(QStringLiteral(" übernommen.")));
  EXPECT_TRUE(told) << messages().join(QLatin1Char('|')).toStdString();
  // Peter Meier's KR-21 was issued to him as a member (its keyId): a name alone does not find it.
  DistributionKeysOverviewSection* keys = form->recipientKeys();
  // While nothing is found the grid is hidden, and a notice with the info text takes its place.
  EXPECT_FALSE(keys->grid()->isVisible());
  EXPECT_TRUE(keys->notice()->isVisible());
  EXPECT_EQ(keys->infoText()->text(), QStringLiteral("Keine ausgefassten Schlüssel gefunden."));

  // Saved, then returned: the return date is set now and sent with the next save only.
  QSignalSpy saved(form, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  ASSERT_EQ(sentDistributions().size(), 1u);
  // Saved without a member's keyId, the new distribution is found by the name.
  ASSERT_TRUE(pumpUntil([&] { return keys->grid()->isVisible(); }));
  EXPECT_EQ(columnTexts(keys->grid(), 1), QStringList{QStringLiteral("SZ-12")});
  // The return button only fills and enables the date box with the fake clock's current day;
  // nothing is sent until the next save, as the unchanged count shows.
  QTest::mouseClick(form->returnButton(), Qt::LeftButton);
  EXPECT_TRUE(form->returnDateBox()->isEnabled());
  EXPECT_EQ(form->returnDateBox()->text(), AppTime::now().date().toString(QStringLiteral("dd.MM.yyyy")));
  EXPECT_EQ(sentDistributions().size(), 1u);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 2; }, 10000));
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 2u);
  // The second save updates the stored distribution: it carries the id assigned at the first save
  // and a non-zero return date.
  EXPECT_NE(sent[1].schluesselausgabeid(), 0);
  EXPECT_EQ(sent[1].schluesselausgabeid(), drawerState().selectedDistribution->schluesselausgabeId);
  EXPECT_NE(sent[1].schluesselausgabezurueck(), 0);
  // With a return date set, the selected distribution no longer counts as active.
  EXPECT_FALSE(drawerState().selectedDistribution->isActiveDistributionData());
}

TEST_F(KeyManagementPageRoad, ADistributionOpenedFromTheFullListIsSavedWithItsOwnKeySet) {
  openPage();
  drawer().selectDistribution(distribution(4));  // no key set chosen in the drawer
  ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
  KeyDistributionForm* form = page_->form();
  QLineEdit* function = form->lineEdit(QStringLiteral("funktion"));
  // Clicking and then pressing End puts the cursor after the existing text, so the typed words are
  // appended.
  QTest::mouseClick(function, Qt::LeftButton);
  QTest::keyClick(function, Qt::Key_End);
  QTest::keyClicks(function, QStringLiteral(" Stellvertretung"));
  QSignalSpy saved(form, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  EXPECT_TRUE(saved.first().first().toBool());
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].schluesselausgabeid(), 4);
  // The key set, 3, comes from the distribution itself, because the drawer has none selected.
  EXPECT_EQ(sent[0].schluesselid(), 3);
  EXPECT_EQ(sent[0].schluesselausgabefunktion(), "Sakristan Stellvertretung");
}

TEST_F(KeyManagementPageRoad, AFailedSaveIsToldAndTheFormKeepsWhatWasTyped) {
  openPage();
  KeyDistributionForm* form = openDraft(2);
  ASSERT_NE(form, nullptr);
  typeInto(form->lineEdit(QStringLiteral("vorname")), QStringLiteral("Lea"));
  typeInto(form->lineEdit(QStringLiteral("nachname")), QStringLiteral("Weber"));
  fake::ActionFault fault;
  fault.errorCode = communicator::VALIDATION_FAILED;
  fault.errorMessage = "Depot fehlt";
  // Every distribution command now fails with a validation error.
  backend().faults().setActionFault(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, fault);
  QSignalSpy saved(form, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  // saveFinished reports false and no success message is posted, while the error text does reach
  // the message bus.
  EXPECT_FALSE(saved.first().first().toBool());
  EXPECT_FALSE(messages().contains(QStringLiteral("Formular gespeichert")));
  bool told = false;
  for (const QString& m : messages()) told = told || m.contains(QStringLiteral("Depot fehlt"));
  EXPECT_TRUE(told);
  // The draft survives the failure with its typed values, ready for another attempt.
  EXPECT_TRUE(drawerState().isDraftNewDistribution);
  EXPECT_EQ(form->lineEdit(QStringLiteral("vorname"))->text(), QStringLiteral("Lea"));
}

TEST_F(KeyManagementPageRoad, TheGridsFilterAsOneTypesAndPicksFilters) {
  openPage();
  drawer().setActiveDataViewMode(ActiveDataViewMode::allData);
  KeySummaryOverview* overview = page_->overview();
  ASSERT_TRUE(pumpUntil([&] { return overview->grid()->model()->rowCount() == 4; }));
  GridSectionHeader* header = overview->header();
  // The search field stays hidden until its button is pressed, and pressing it also focuses the
  // field.
  EXPECT_FALSE(header->searchField()->isVisible());
  QTest::mouseClick(header->searchButton(), Qt::LeftButton);
  ASSERT_TRUE(header->searchField()->isVisible());
  EXPECT_TRUE(header->searchField()->hasFocus());
  // Each keystroke refilters the grid: "SA" leaves two rows and "SAk" leaves one.
  QTest::keyClicks(header->searchField(), QStringLiteral("SA"));
  EXPECT_EQ(columnTexts(overview->grid(), 0),
            (QStringList{QStringLiteral("GS-11-alt"), QStringLiteral("KR-21")}));
  QTest::keyClicks(header->searchField(), QStringLiteral("k"));
  EXPECT_EQ(columnTexts(overview->grid(), 0), QStringList{QStringLiteral("KR-21")});
  // With no matching row, the grid is hidden and the empty text is shown in its place.
  QTest::keyClicks(header->searchField(), QStringLiteral("xyz"));
  EXPECT_FALSE(overview->grid()->isVisible());
  ASSERT_NE(overview->emptyText(), nullptr);
  EXPECT_EQ(overview->emptyText()->text(), QStringLiteral("Keine Einträge gefunden."));
  // Closing the search clears it.
  QTest::mouseClick(header->searchButton(), Qt::LeftButton);
  EXPECT_FALSE(header->searchField()->isVisible());
  EXPECT_EQ(overview->grid()->model()->rowCount(), 4);

  // The status filter from the menu: lent out only, then reset.
  QTest::mouseClick(header->filterButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return header->filterMenu() && header->filterMenu()->isVisible(); }));
  QMenu* menu = header->filterMenu();
  QPushButton* lent = nullptr;
  // Chips are found by object name and picked by their caption.
  for (QPushButton* chip : menu->findChildren<QPushButton*>(QStringLiteral("gridFilterChip")))
    if (chip->text() == QStringLiteral("Ausgeliehen")) lent = chip;
  ASSERT_NE(lent, nullptr);
  auto* reset = menu->findChild<QPushButton*>(QStringLiteral("gridFilterReset"));
  // Reset stays disabled while no filter is active.
  EXPECT_FALSE(reset->isEnabled());
  // The lent-out chip applies at once and removes the returned distribution's row.
  QTest::mouseClick(lent, Qt::LeftButton);
  EXPECT_EQ(columnTexts(overview->grid(), 0),
            (QStringList{QStringLiteral("HS-01"), QStringLiteral("KR-21"), QStringLiteral("SZ-12")}));
  // The filterActive property marks the button while a filter applies.
  EXPECT_TRUE(header->filterButton()->property("filterActive").toBool());
  EXPECT_TRUE(reset->isEnabled());
  QTest::mouseClick(reset, Qt::LeftButton);
  EXPECT_EQ(overview->grid()->model()->rowCount(), 4);
  EXPECT_FALSE(lent->isChecked());
  // Done closes the menu, after which the header no longer holds it.
  QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("gridFilterDone")), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return header->filterMenu() == nullptr; }));

  // The history of a key set: its person filter is offered only with two persons or more.
  drawer().selectKey(keySet(3));
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->isVisible(); }));
  KeyHistoryGrid* single = page_->keySummary()->history();
  QTest::mouseClick(single->header()->filterButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return single->header()->filterMenu() != nullptr; }));
  QStringList labels;
  for (QLabel* l : single->header()->filterMenu()->findChildren<QLabel*>()) labels.append(l->text());
  EXPECT_FALSE(labels.contains(QStringLiteral("Person")));
  EXPECT_TRUE(labels.contains(QStringLiteral("Ausgabedatum")));
  single->header()->filterMenu()->close();
  ASSERT_TRUE(pumpUntil([&] { return single->header()->filterMenu() == nullptr; }));

  drawer().selectKey(keySet(2));
  // Waits on the key id, because the summary for key set 3 stays visible until the new one
  // replaces it.
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->keyId() == 2; }));
  KeyHistoryGrid* history = page_->keySummary()->history();
  QTest::mouseClick(history->header()->searchButton(), Qt::LeftButton);
  // The search narrows the two history rows down to one.
  QTest::keyClicks(history->header()->searchField(), QStringLiteral("chorl"));
  EXPECT_EQ(columnTexts(history->grid(), 2), QStringList{QStringLiteral("Thomas Schmid")});
}

TEST_F(KeyManagementPageRoad, ALongHistoryScrollsInItsOwnGridAndStillShowsAndFiltersEveryRow) {
  // 400 more distributions of SZ-12, lent out one day apart (the first the newest); every fourth to a
  // sacristan.
  constexpr int kTenant = 101;
  // The 400 records are added to the tenant's stored distributions before the page opens, so the
  // first load delivers all of them.
  QJsonArray records = backend().store().records(kTenant, QStringLiteral("keyDistributions"));
  for (int i = 0; i < 400; ++i) {
    // Ids from 1000 upward stay clear of the fixture's own records; record 0 gets the latest issue
    // time and each following record an earlier one, so record 0 heads the history and the
    // fixture's returned distribution ends up last, at row 401.
    records.append(QJsonObject{
        {QStringLiteral("schluesselausgabeId"), 1000 + i},
        {QStringLiteral("pfarreiId"), kTenant},
        {QStringLiteral("keyId"), 2},
        {QStringLiteral("schluesselId"), 2},
        {QStringLiteral("schluesselausgabeLaufnummer"), 10 + i},
        {QStringLiteral("schluesselausgabeFunktion"), i % 4 == 0 ? QStringLiteral("Sigrist") : QStringLiteral("Lektorin")},
        {QStringLiteral("txtIdBenutzungsart"), 60},
        {QStringLiteral("schluesselausgabeAusgabe"), QString::number(638000000000000000LL - i * 864000000000LL)},
        {QStringLiteral("schluesselausgabeZurueck"), QStringLiteral("0")},
        {QStringLiteral("schluesselausgabeVorname"), QStringLiteral("Person")},
        {QStringLiteral("schluesselausgabeNachname"), QString::number(i)},
        {QStringLiteral("ts"), QStringLiteral("AQ==")}});
  }
  backend().store().put(kTenant, QStringLiteral("keyDistributions"), records);
  openPage();
  drawer().setActiveDataViewMode(ActiveDataViewMode::allData);
  drawer().selectKey(keySet(2));
  ASSERT_TRUE(pumpUntil([&] {
    // 402 rows: the 400 added records plus the two the fixture already had for this key set.
    return page_->keySummary() && page_->keySummary()->isVisible() &&
           page_->keySummary()->history()->grid()->model()->rowCount() == 402;
  }));
  KeyHistoryGrid* history = page_->keySummary()->history();
  KeyDataGrid* grid = history->grid();
  auto* scroll = page_->findChild<QScrollArea*>(QStringLiteral("keyManagementScroll"));
  ASSERT_NE(scroll, nullptr);
  // No higher than the page's visible area: the grid paints the rows it shows, not all of them.
  EXPECT_LE(grid->height(), scroll->viewport()->height());
  EXPECT_GT(grid->height(), 5 * 32);

  // Every row is still there; Ctrl+End shows the last one (the returned distribution) and a click opens it.
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  // Ctrl+End moves to the last row, 401, and scrolls it into view.
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(grid->currentIndex().row(), 401);
  QModelIndex last = grid->model()->index(401, 2);
  EXPECT_EQ(last.data().toString(), QStringLiteral("Thomas Schmid"));
  EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(last)));

  // The search filters all rows, in their order.
  QTest::mouseClick(history->header()->searchButton(), Qt::LeftButton);
  // Matching ignores case: "sigr" finds the Sigrist records i = 0, 4, …, 396, which is 100 rows,
  // with "Person 0" first and "Person 396" last.
  QTest::keyClicks(history->header()->searchField(), QStringLiteral("sigr"));
  ASSERT_EQ(grid->model()->rowCount(), 100);
  EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("Person 0"));
  EXPECT_LE(grid->height(), scroll->viewport()->height());
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  last = grid->model()->index(99, 2);
  EXPECT_EQ(last.data().toString(), QStringLiteral("Person 396"));
  // Ctrl+End has brought row 99 into view, so the click lands on it.
  ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(last)));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(last).center());
  ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
  // The form opens the clicked record, whose last name is "396".
  EXPECT_EQ(page_->form()->lineEdit(QStringLiteral("nachname"))->text(), QStringLiteral("396"));
}

// In a pane as narrow as the main view may be, in every language, the key set's summary needs no
// sideways scrolling: "Raum hinzufügen" goes under the section's title where it has no room
// beside it, and the side padding narrows; in a wide pane the button stays beside the title.
TEST_F(KeyManagementPageRoad, AKeySetSummaryInTheNarrowestPaneFitsWithoutSideways) {
  openPage();
  drawer().selectKey(keySet(2));
  // Expected add-button captions per language; waiting for them proves the page was retranslated
  // before it is measured.
  const std::vector<std::pair<const char*, QString>> languages = {{"de", QStringLiteral("Raum hinzufügen")},
                                                                  {"en", QStringLiteral("Add room")},
                                                                  {"fr", QStringLiteral("Ajouter un local")},
                                                                  {"it", QStringLiteral("Aggiungi locale")}};
  for (const auto& [language, addCaption] : languages) {
    container().notifier(appLocaleProvider).setLocale(QLocale(QString::fromLatin1(language)));
    // 300 is the narrow case and 1400 the wide one, both at a fixed height of 900.
    for (const int width : {300, 1400}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
      host_->resize(width, 900);
      ASSERT_TRUE(pumpUntil([&] {
        KeyDetailSummary* summary = page_->keySummary();
        // endsWith allows other text to come before the caption on the button.
        return summary && summary->isVisible() && page_->width() == width &&
               summary->rooms()->addButton()->text().endsWith(addCaption) && !summary->rooms()->tiles().isEmpty();
      }));
      auto* scroll = page_->findChild<QScrollArea*>(QStringLiteral("keyManagementScroll"));
      ASSERT_NE(scroll, nullptr);
      // Posted layout requests are flushed so the scroll bar's range reflects the new width before
      // it is read.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      RoomAssignmentSection* rooms = page_->keySummary()->rooms();
      // A horizontal maximum of 0 means the content fits the viewport's width; otherwise the
      // message reports the width that was needed.
      EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
          << "the summary needs " << scroll->widget()->minimumSizeHint().width() << " px in a pane of "
          << scroll->viewport()->width();
      // Both rectangles are mapped into viewport coordinates, so they can be compared with each
      // other and with the viewport.
      const QRect add = test::rectIn(rooms->addButton(), scroll->viewport());
      const QRect title = test::rectIn(rooms->findChild<QWidget*>(QStringLiteral("keySectionBox")), scroll->viewport());
      EXPECT_TRUE(scroll->viewport()->rect().contains(add));
      EXPECT_FALSE(add.intersects(title));
      // In the wide pane the two vertical centres are equal, meaning the button sits on the
      // title's line.
      if (width == 1400) {
        EXPECT_EQ(add.center().y(), title.center().y()) << "the button lies under the title";
      }
    }
  }
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de")));
}

TEST_F(KeyManagementPageRoad, RoomsAreAssignedAndRemovedFromTheKeySetSummary) {
  openPage();
  drawer().selectKey(keySet(2));
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->isVisible(); }));
  RoomAssignmentSection* rooms = page_->keySummary()->rooms();
  // Key set 2 starts out with one assigned room.
  ASSERT_TRUE(pumpUntil([&] { return rooms->tiles().size() == 1; }, 10000));
  backend().recorder().clear();
  QTest::mouseClick(rooms->addButton(), Qt::LeftButton);
  QPointer<AddRoomAssignmentDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] {
    dialog = host_->findChild<AddRoomAssignmentDialog*>();
    return dialog && dialog->isVisible();
  }));
  // The room list stays disabled until a building is chosen.
  EXPECT_FALSE(dialog->roomBox()->isEnabled());
  // Saving without a choice names both drop-downs.
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->buildingError()->text(), QStringLiteral("Bitte auswählen"));
  EXPECT_EQ(dialog->roomError()->text(), QStringLiteral("Bitte auswählen"));
  ASSERT_GT(dialog->buildingBox()->count(), 0);
  // The building with the already assigned room 12 offers its other rooms only.
  int chosenBuilding = -1;
  // Tries the buildings in order and keeps the first one that still offers a room; room 12,
  // already assigned, must never be offered.
  for (int i = 0; i < dialog->buildingBox()->count() && chosenBuilding < 0; ++i) {
    dialog->buildingBox()->setCurrentIndex(i);
    if (dialog->roomBox()->count() > 0) chosenBuilding = i;
  }
  ASSERT_GE(chosenBuilding, 0);
  for (int i = 0; i < dialog->roomBox()->count(); ++i)
    EXPECT_NE(dialog->roomBox()->itemData(i).toLongLong(), 12);
  dialog->roomBox()->setCurrentIndex(0);
  const int64_t room = dialog->roomBox()->currentData().toLongLong();
  // Leading and trailing blanks are trimmed before sending, as the sent remark shows.
  typeInto(dialog->remarkField(), QStringLiteral("  Nebeneingang "));
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  ASSERT_TRUE(pumpUntil([&] { return rooms->tiles().size() == 2; }, 10000));
  const auto calls = backend().recorder().callsWithAction(communicator::KEY_COMMAND_RAUMSCHLUESSEL);
  ASSERT_EQ(calls.size(), 1u);
  const auto sent = proto::unpack<key_management::ProtoRaumschluessel>(calls[0].command->data());
  EXPECT_EQ(sent.raumid(), room);
  EXPECT_EQ(sent.schluesselid(), 2);
  EXPECT_EQ(sent.raumschluesselid(), 0);
  EXPECT_EQ(sent.raumschluesselbem(), "Nebeneingang");

  // Cancel and Escape close the dialog without an answer.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    QTest::mouseClick(rooms->addButton(), Qt::LeftButton);
    QPointer<AddRoomAssignmentDialog> again;
    ASSERT_TRUE(pumpUntil([&] {
      again = host_->findChild<AddRoomAssignmentDialog*>();
      return again && again->isVisible();
    }));
    if (escape) {
      QTest::keyClick(again, Qt::Key_Escape);
    } else {
      QTest::mouseClick(again->cancelButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(pumpUntil([&] { return !again || !again->isVisible(); }));
  }
  // Still only the one assignment sent above.
  EXPECT_EQ(backend().recorder().callsWithAction(communicator::KEY_COMMAND_RAUMSCHLUESSEL).size(), 1u);

  // The remove button of the first tile; a removal goes through the same command action, hence the
  // second recorded call.
  auto* remove = rooms->tiles().first()->findChild<QToolButton*>(QStringLiteral("roomAssignmentRemove"));
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return rooms->tiles().size() == 1; }, 10000));
  EXPECT_EQ(backend().recorder().callsWithAction(communicator::KEY_COMMAND_RAUMSCHLUESSEL).size(), 2u);
}

// A sign-out ends the application's state while a room removal waits for the server; the refusal
// that arrives afterwards must touch nothing of the ended state.
TEST_F(KeyManagementPageRoad, ARoomRemovalRefusedAfterTheApplicationEndedTouchesNothingOfIt) {
  openPage();
  drawer().selectKey(keySet(2));
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->isVisible(); }));
  RoomAssignmentSection* rooms = page_->keySummary()->rooms();
  ASSERT_TRUE(pumpUntil([&] { return rooms->tiles().size() == 1; }, 10000));
  fake::ActionFault refusal;
  // hang keeps the call open until releaseHangs is called, after which it fails with the given
  // gRPC status.
  refusal.hang = true;
  refusal.grpcStatus = grpc::StatusCode::INTERNAL;
  refusal.grpcMessage = "down";
  backend().faults().setActionFault(communicator::KEY_COMMAND_RAUMSCHLUESSEL, refusal);
  QTest::mouseClick(rooms->tiles().first()->findChild<QToolButton*>(QStringLiteral("roomAssignmentRemove")),
                    Qt::LeftButton);
  // Waits until the fake backend is actually holding the removal.
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000));
  // Host, window and root are released in that order, ending the page and the application while
  // the call is still pending.
  host_.reset();
  window_.reset();
  root_ = nullptr;
  // Releasing the hang delivers the refusal after everything it could touch is gone.
  backend().faults().releaseHangs();
  // The refusal must leave no open gRPC call and nothing queued for the UI thread.
  EXPECT_TRUE(
      pumpUntil([] { return GrpcCallRegister::openCount() == 0 && UiDispatcher::queued() == 0; }, 10000));
}

TEST_F(KeyManagementPageRoad, ALanguageSwitchRetranslatesTheFormAndKeepsWhatWasTyped) {
  openPage();
  drawer().selectDistribution(distribution(2));
  ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
  KeyDistributionForm* german = page_->form();
  typeInto(german->lineEdit(QStringLiteral("vorname")), QStringLiteral("Verena Maria"));
  // The return button fills in the return date, a value that must survive the language switch.
  QTest::mouseClick(german->returnButton(), Qt::LeftButton);
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("en")));
  // The form may be a new instance after the switch, so page_->form() is read again once the save
  // button shows English.
  ASSERT_TRUE(pumpUntil(
      [&] { return page_->form() && page_->form()->saveButton()->text() == QStringLiteral("Save"); }));
  KeyDistributionForm* english = page_->form();
  EXPECT_EQ(english->lineEdit(QStringLiteral("vorname"))->text(), QStringLiteral("Verena Maria"));
  EXPECT_EQ(english->lineEdit(QStringLiteral("nachname"))->text(), QStringLiteral("Meier"));
  EXPECT_TRUE(english->returnDateMs().has_value());
  EXPECT_EQ(english->typeOfUseBox()->currentText(), QStringLiteral("Dauerhaft"));
  // Field rules answer in the new language.
  english->lineEdit(QStringLiteral("nachname"))->clear();
  QTest::mouseClick(english->saveButton(), Qt::LeftButton);
  EXPECT_EQ(english->errorLabel(QStringLiteral("nachname"))->text(), QStringLiteral("Last name is required"));
  container().notifier(appLocaleProvider).setLocale(QLocale(QStringLiteral("de")));
}

TEST_F(KeyManagementPageRoad, TheFormLaysItsFieldsOutInAsManyColumnsAsFit) {
  // Starts at 1400, the width of the first case.
  openPage(1400);
  KeyDistributionForm* form = openDraft(2);
  ASSERT_NE(form, nullptr);
  const struct {
    int hostWidth;
    int columns;
    QPoint returnCell;
  } cases[] = {
      {1400, 4, {3, 1}},  // under the issue date in the right-most column
      {1100, 3, {2, 1}},
      {800, 2, {1, 2}},
      {500, 1, {0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostWidth);
    host_->resize(c.hostWidth, 900);
    // The form's third grid holds the return-date box; cellOf gives the column in x and the row in
    // y, so at 500, with one column, the box sits in the fifth row.
    ResponsiveFormGrid* distribution = form->grids()[2];
    // Waits for the relayout after each resize.
    ASSERT_TRUE(pumpUntil([&] { return distribution->columns() == c.columns; }));
    EXPECT_EQ(distribution->cellOf(form->returnDateBox()), c.returnCell);
  }
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Answers every date picker that opens: a day in the single calendar (chosen with the keys), or
// a range in the two calendars confirmed with "Fertig".
class DatePickerAnswers {
 public:
  // Each AppDialog that opens is handed to the responder, which counts it and answers it at once.
  DatePickerAnswers(QDate day, GridDateRange range) {
    AppDialog::setResponder([this, day, range](AppDialog* dialog) {
      ++opened;
      // The single-day picker is recognised by its calendar's object name; Return in the
      // calendar's table confirms the selected day.
      if (auto* calendar = dialog->findChild<QCalendarWidget*>(QStringLiteral("keyDatePickerCalendar"))) {
        calendar->setSelectedDate(day);
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        return;
      }
      // Otherwise the dialog is the range picker: both calendars are set and "Fertig" confirms.
      dialog->findChild<QCalendarWidget*>(QStringLiteral("keyRangeStart"))->setSelectedDate(range.start);
      dialog->findChild<QCalendarWidget*>(QStringLiteral("keyRangeEnd"))->setSelectedDate(range.end);
      QTest::mouseClick(dialog->button(QStringLiteral("Fertig")), Qt::LeftButton);
    });
  }
  // The responder captures this, so it is removed when the answers go out of scope.
  ~DatePickerAnswers() { AppDialog::setResponder(nullptr); }
  int opened = 0;
};

TEST_F(KeyManagementPageRoad, DatesArePickedInTheCalendarAndTheHistoryFiltersByARange) {
  openPage();
  DatePickerAnswers answers(QDate(2026, 3, 2), GridDateRange{QDate(2023, 1, 1), QDate(2023, 12, 31)});
  drawer().selectDistribution(distribution(2));
  ASSERT_TRUE(pumpUntil([&] { return page_->form() && page_->form()->isVisible(); }));
  KeyDistributionForm* form = page_->form();
  // Without a return date its box takes no taps.
  QTest::mouseClick(form->returnDateBox(), Qt::LeftButton);
  QTest::mouseClick(form->issueDateBox(), Qt::LeftButton);
  // The issue date takes the day the responder chose.
  ASSERT_TRUE(pumpUntil([&] { return form->issueDateBox()->text() == QStringLiteral("02.03.2026"); }));
  EXPECT_EQ(answers.opened, 1);
  QSignalSpy saved(form, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(form->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  // Midnight of the chosen day in app time, in milliseconds since the epoch.
  const int64_t midnight = AppTime::dateTime(2026, 3, 2).millisecondsSinceEpoch();
  // The sent field equals that value times 10000 plus a fixed offset, so one millisecond counts as
  // 10000 units.
  EXPECT_EQ(sent[0].schluesselausgabeausgabe(), midnight * 10000 + 621355968000000000LL) << "00:00 in Zurich";

  drawer().setActiveDataViewMode(ActiveDataViewMode::allData);
  drawer().selectKey(keySet(2));
  ASSERT_TRUE(pumpUntil([&] { return page_->keySummary() && page_->keySummary()->isVisible(); }));
  KeyHistoryGrid* history = page_->keySummary()->history();
  // Two rows for key set 2 in allData.
  ASSERT_EQ(history->grid()->model()->rowCount(), 2);
  QTest::mouseClick(history->header()->filterButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return history->header()->filterMenu() != nullptr; }));
  const auto boxes =
      history->header()->filterMenu()->findChildren<QPushButton*>(QStringLiteral("gridDateFilterBox"));
  ASSERT_EQ(boxes.size(), 2);
  // The first box is the issue-date filter; the responder fills it with the range.
  QTest::mouseClick(boxes[0], Qt::LeftButton);  // issue date
  // The range leaves one row, since the distribution saved above now has an issue date outside it.
  ASSERT_TRUE(pumpUntil([&] { return history->grid()->model()->rowCount() == 1; }));
  EXPECT_EQ(columnTexts(history->grid(), 2), QStringList{QStringLiteral("Thomas Schmid")});
  EXPECT_TRUE(history->header()->filterButton()->property("filterActive").toBool());
}

}  // namespace
}  // namespace velmora::test
