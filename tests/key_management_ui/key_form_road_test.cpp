// The distribution form in the whole application against the fake backend: it follows a return
// made from the distribution's card, keeps what is typed while a new distribution is on its way,
// offers the types of use of the parish it belongs to, and a wheel turned over a field without the
// focus scrolls the form instead of changing the field. Also the room dialog's Enter and the code
// tables' first answer arriving after a change.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <functional>

#include "core/models/txt_model.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "support/screenshots.h"
#include "core/services/grpc/helper/ui_dispatcher.h"
#include "core/session/providers/session_manager_provider.h"
#include "key_management.pb.h"
#include "key_management_app_fixture.h"
#include "key_page_fixture.h"
#include "modules/key_management/presentation/form/form_widgets/key_data_grid.h"
#include "modules/key_management/presentation/form/form_widgets/key_detail_summary.h"
#include "modules/key_management/presentation/form/form_widgets/room_assignment_section.h"
#include "modules/key_management/presentation/form/key_management_form.h"
#include "modules/key_management/presentation/settings/key_configuration_dialog.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"
#include "modules/key_management/presentation/widgets/add_room_assignment_dialog.h"
#include "modules/key_management/state/key_management_providers.h"
#include "support/question_answers.h"
#include "support/screenshots.h"
#include "testing/fake_backend/fault_injector.h"
#include "wire/any_packing.h"

namespace velmora::test {
namespace {

// Turns the mouse wheel one notch over the middle of the widget (negative: towards the user).
void turnWheel(QWidget* widget, int notches) {
  const QPointF local = QPointF(widget->rect().center());
  QWheelEvent event(local, QPointF(widget->mapToGlobal(local.toPoint())), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &event);
}

QStringList itemTexts(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

class KeyFormRoad : public KeyManagementAppFixture {
 protected:
  KeyManagementPage* page() const { return shown<KeyManagementPage>(); }
  KeyDistributionForm* form() const {
    KeyManagementPage* p = page();
    KeyDistributionForm* f = p ? p->form() : nullptr;
    return f && f->isVisible() ? f : nullptr;
  }
  // "Bearbeiten" from the card's menu opens the distribution in the form.
  KeyDistributionForm* editFromCard(const QString& title) {
    cardMenu(title);
    chooseFromMenu(QStringLiteral("Bearbeiten"));
    EXPECT_TRUE(pumpUntil([&] { return form() != nullptr; }, 10000));
    return form();
  }
  // A new distribution of the key set, as the drawer's tile and the main bar start it.
  KeyDistributionForm* startDraft(const QString& keyNumber) {
    clickTile(keyNumber);
    pressBar(QStringLiteral("Neue Ausgabe"));
    EXPECT_TRUE(pumpUntil([&] { return form() != nullptr; }, 10000));
    return form();
  }
  static void typeInto(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }
  bool save(KeyDistributionForm* f) {
    QSignalSpy saved(f, &KeyDistributionForm::saveFinished);
    QTest::mouseClick(f->saveButton(), Qt::LeftButton);
    return pumpUntil([&] { return saved.count() == 1; }, 10000) && saved.first().first().toBool();
  }
  std::vector<key_management::ProtoSchluesselausgabe> sentDistributions() {
    return distributionsSentTo(backend());
  }
  // A type of use that only one parish has.
  void plantTypeOfUse(int64_t tenant, int64_t id, const QString& name) {
    backend().store().upsert(static_cast<int>(tenant), QStringLiteral("txts"),
                             QJsonObject{{"id", static_cast<qint64>(id)},
                                         {"langId", 1},
                                         {"ident", static_cast<qint64>(id)},
                                         {"ts", "1700000000"},
                                         {"txtName", name},
                                         {"txtSys", name.toLower()},
                                         {"txtArt", "benutzungsart"},
                                         {"txtSort", 5},
                                         {"txtTenantId", static_cast<qint64>(tenant)}});
  }
};

TEST_F(KeyFormRoad, AReturnFromTheCardShowsInTheOpenFormAndIsSavedReturned) {
  openKeyManagement();
  KeyDistributionForm* f = editFromCard(QStringLiteral("Verena Meier"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->returnDateBox()->text(), QStringLiteral("-"));
  typeInto(f->lineEdit(QStringLiteral("funktion")), QStringLiteral("Katechetin Oberstufe"));

  cardMenu(QStringLiteral("Verena Meier"));
  chooseFromMenu(QStringLiteral("Zurücknehmen"));
  ASSERT_TRUE(pumpUntil([&] { return callCount(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN) == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return form() && form()->returnDateBox()->text() == QStringLiteral("03.06.2024"); }))
      << "the form still shows " << (form() ? form()->returnDateBox()->text().toStdString() : "no form");
  f = form();
  EXPECT_TRUE(f->returnDateBox()->isEnabled());
  EXPECT_EQ(f->lineEdit(QStringLiteral("funktion"))->text(), QStringLiteral("Katechetin Oberstufe"))
      << "what was typed stays";

  backend().recorder().clear();
  ASSERT_TRUE(save(f));
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].schluesselausgabeid(), 2);
  EXPECT_NE(sent[0].schluesselausgabezurueck(), 0) << "saved as lent out again";
  EXPECT_EQ(sent[0].schluesselausgabefunktion(), "Katechetin Oberstufe");
  EXPECT_FALSE(state()->selectedDistribution->isActiveDistributionData());
}

// A distribution whose dates the form cannot show as the server has them (a date before the year 1
// shows as 02.01.0001, one before 1970 has no wire form of its own), or can: a save that changes
// only the function sends both dates back exactly as they came.
TEST_F(KeyFormRoad, DatesLeftAloneGoBackAsTheyCame) {
  struct Case {
    const char* name;
    QString issued;
    QString returned;
  };
  const QString beforeYearOne = QStringLiteral("-8640000000000000");
  const QString before1970 = QStringLiteral("-86400000");
  const QString ticks = QStringLiteral("638423136000000000");  // 31.01.2024
  const std::vector<Case> cases = {
      {"returned before the year 1", ticks, beforeYearOne},
      {"returned before 1970", ticks, before1970},
      {"issued before 1970", before1970, QStringLiteral("0")},
      {"issued before the year 1", beforeYearOne, ticks},
      {"both in range", ticks, ticks},
  };
  QJsonArray records = backend().store().records(static_cast<int>(kKeyTenant), QStringLiteral("keyDistributions"));
  for (std::size_t i = 0; i < cases.size(); ++i)
    records.append(QJsonObject{{QStringLiteral("schluesselausgabeId"), static_cast<int>(9100 + i)},
                               {QStringLiteral("pfarreiId"), static_cast<int>(kKeyTenant)},
                               {QStringLiteral("keyId"), 2},
                               {QStringLiteral("schluesselId"), 2},
                               {QStringLiteral("txtIdBenutzungsart"), 60},
                               {QStringLiteral("schluesselausgabeAusgabe"), cases[i].issued},
                               {QStringLiteral("schluesselausgabeZurueck"), cases[i].returned},
                               {QStringLiteral("schluesselausgabeVorname"), QStringLiteral("Fall")},
                               {QStringLiteral("schluesselausgabeNachname"), QString::number(i)},
                               {QStringLiteral("ts"), QStringLiteral("AQ==")}});
  backend().store().put(static_cast<int>(kKeyTenant), QStringLiteral("keyDistributions"), records);
  openKeyManagement();
  container().notifier(keyManagementDrawerProvider(kKeyTenant)).setActiveDataViewMode(ActiveDataViewMode::allData);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_NE(editFromCard(QStringLiteral("Fall %1").arg(i)), nullptr);
    ASSERT_TRUE(pumpUntil([&] {
      return state()->selectedDistribution && state()->selectedDistribution->schluesselausgabeId == static_cast<int64_t>(9100 + i) &&
             form() && form()->lineEdit(QStringLiteral("nachname"))->text() == QString::number(i);
    }));
    KeyDistributionForm* f = form();
    typeInto(f->lineEdit(QStringLiteral("funktion")), QStringLiteral("Sakristan %1").arg(i));
    backend().recorder().clear();
    ASSERT_TRUE(save(f));
    const auto sent = sentDistributions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].schluesselausgabeid(), static_cast<int>(9100 + i));
    EXPECT_EQ(sent[0].schluesselausgabefunktion(), QStringLiteral("Sakristan %1").arg(i).toStdString());
    EXPECT_EQ(sent[0].schluesselausgabeausgabe(), c.issued.toLongLong());
    EXPECT_EQ(sent[0].schluesselausgabezurueck(), c.returned.toLongLong());
  }
}

// A change typed into the open form is not dropped without a question: a click on another
// distribution's card or another key set's tile asks; "Abbrechen" keeps the form with what was
// typed and the same distribution, "Verwerfen" shows the one clicked. Nothing reaches the server
// either way, and a form without changes goes at once.
TEST_F(KeyFormRoad, LeavingAFormWithTypedChangesAsksFirst) {
  openKeyManagement();
  QuestionAnswers questions;
  KeyDistributionForm* f = editFromCard(QStringLiteral("Verena Meier"));
  ASSERT_NE(f, nullptr);
  const int64_t opened = state()->selectedDistribution->schluesselausgabeId;
  QString other;
  for (const QString& title : cardTitles())
    if (title != QStringLiteral("Verena Meier") && other.isEmpty()) other = title;
  ASSERT_FALSE(other.isEmpty());
  typeInto(f->lineEdit(QStringLiteral("funktion")), QStringLiteral("Sakristanin"));
  backend().recorder().clear();

  const auto clickCard = [&](const QString& title) {
    QTest::mouseClick(resultView()->cardList()->viewport(), Qt::LeftButton, {}, cardRect(title).center());
  };
  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const std::vector<Way> ways = {
      {"another distribution's card", [&] { clickCard(other); }},
      {"another key set's tile", [&] { clickTile(QStringLiteral("SZ-12")); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(questions.cancelledDiscardOn(way.leave)) << questions.asked().join('|').toStdString();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->lineEdit(QStringLiteral("funktion"))->text(), QStringLiteral("Sakristanin"));
    EXPECT_EQ(state()->selectedDistribution->schluesselausgabeId, opened);
  }

  questions.answer(QStringLiteral("Verwerfen"));
  clickCard(other);
  ASSERT_TRUE(pumpUntil([&] {
    return state()->selectedDistribution && state()->selectedDistribution->schluesselausgabeId != opened;
  }));
  // The other distribution's form replaces the discarded one once the selection has changed.
  ASSERT_TRUE(pumpUntil([&] {
    return questions.allGone() && form() != nullptr &&
           form()->lineEdit(QStringLiteral("funktion"))->text() ==
               state()->selectedDistribution->schluesselausgabeFunktion;
  })) << (form() ? form()->lineEdit(QStringLiteral("funktion"))->text().toStdString() : std::string("no form"));
  EXPECT_TRUE(sentDistributions().empty());

  // Nothing typed: the click goes through without a question.
  const int asked = static_cast<int>(questions.asked().size());
  clickCard(QStringLiteral("Verena Meier"));
  ASSERT_TRUE(pumpUntil([&] { return state()->selectedDistribution->schluesselausgabeId == opened; }));
  EXPECT_EQ(static_cast<int>(questions.asked().size()), asked);
}

TEST_F(KeyFormRoad, WhatIsTypedWhileANewDistributionIsSavedStays) {
  openKeyManagement();
  KeyDistributionForm* f = startDraft(QStringLiteral("SZ-12"));
  ASSERT_NE(f, nullptr);
  typeInto(f->lineEdit(QStringLiteral("vorname")), QStringLiteral("Lea"));
  typeInto(f->lineEdit(QStringLiteral("nachname")), QStringLiteral("Weber"));
  fake::ActionFault held;
  held.hang = true;
  held.times = 1;
  backend().faults().setActionFault(communicator::KEY_COMMAND_SCHLUESSELAUSGABE, held);
  QSignalSpy saved(f, &KeyDistributionForm::saveFinished);
  QTest::mouseClick(f->saveButton(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000));

  // Typed while the server has not answered yet.
  typeInto(f->lineEdit(QStringLiteral("vorname")), QStringLiteral("Lea Sophie"));
  typeInto(f->lineEdit(QStringLiteral("telefon")), QStringLiteral("061 222 33 44"));
  typeInto(f->textArea(QStringLiteral("bemerkung")), QStringLiteral("Nur werktags"));
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return saved.count() == 1; }, 10000));
  EXPECT_TRUE(saved.first().first().toBool());
  ASSERT_TRUE(pumpUntil([&] { return f->receiptButton()->isVisible(); })) << "the form is on the saved one";
  EXPECT_EQ(form(), f);
  EXPECT_EQ(f->lineEdit(QStringLiteral("vorname"))->text(), QStringLiteral("Lea Sophie"));
  EXPECT_EQ(f->lineEdit(QStringLiteral("telefon"))->text(), QStringLiteral("061 222 33 44"));
  EXPECT_EQ(f->textArea(QStringLiteral("bemerkung"))->toPlainText(), QStringLiteral("Nur werktags"));
  EXPECT_EQ(f->lineEdit(QStringLiteral("nachname"))->text(), QStringLiteral("Weber"));

  // The next save updates the saved distribution with what was typed.
  backend().recorder().clear();
  ASSERT_TRUE(save(f));
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].schluesselausgabeid(), 0);
  EXPECT_EQ(sent[0].schluesselausgabevorname(), "Lea Sophie");
  EXPECT_EQ(sent[0].schluesselausgabebemerkung(), "Nur werktags");
}

// The answer to a save or a return comes after the user has chosen another key (letting the form
// go) and begun a new distribution there: the new draft stays chosen, and the answer shows in the
// list.
TEST_F(KeyFormRoad, AnAnswerThatComesAfterTheUserMovedOnLeavesTheNewDraft) {
  struct Row {
    const char* what;
    int action;  // the command held until the user has moved on
    std::function<void()> ask;
    bool formLeft = true;  // the user lets go of a form whose save is on its way
  };
  const std::vector<Row> rows = {
      {"a new distribution saved", communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
       [this] {
         KeyDistributionForm* f = startDraft(QStringLiteral("SZ-12"));
         ASSERT_NE(f, nullptr);
         typeInto(f->lineEdit(QStringLiteral("vorname")), QStringLiteral("Lea"));
         typeInto(f->lineEdit(QStringLiteral("nachname")), QStringLiteral("Weber"));
         QTest::mouseClick(f->saveButton(), Qt::LeftButton);
       }},
      {"a distribution changed", communicator::KEY_COMMAND_SCHLUESSELAUSGABE,
       [this] {
         KeyDistributionForm* f = editFromCard(QStringLiteral("Verena Meier"));
         ASSERT_NE(f, nullptr);
         typeInto(f->lineEdit(QStringLiteral("telefon")), QStringLiteral("061 222 33 44"));
         QTest::mouseClick(f->saveButton(), Qt::LeftButton);
       }},
      {"a card returned", communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN,
       [this] {
         cardMenu(QStringLiteral("Verena Meier"));
         chooseFromMenu(QStringLiteral("Zurücknehmen"));
       },
       false},
  };
  openKeyManagement();
  QuestionAnswers questions;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fake::ActionFault held;
    held.hang = true;
    held.times = 1;
    backend().faults().setActionFault(row.action, held);
    row.ask();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000));
    // Leaving a form whose save has not been answered yet asks first: the user lets it go.
    if (row.formLeft) questions.answer(QStringLiteral("Verwerfen"));
    clickTile(QStringLiteral("HS-01"));
    ASSERT_TRUE(pumpUntil(
        [&] { return state()->selectedKey && state()->selectedKey->schluesselNummer == "HS-01"; }, 10000));
    const int64_t key = state()->selectedKey->schluesselId;
    // The form let go has gone (it asks no more) before the next action.
    ASSERT_TRUE(pumpUntil(
        [&] { return questions.allGone() && window_->findChildren<KeyDistributionForm*>().isEmpty(); }, 10000));
    pressBar(QStringLiteral("Neue Ausgabe"));
    ASSERT_TRUE(pumpUntil(
        [&] {
          return state()->isDraftNewDistribution && state()->selectedDistribution &&
                 state()->selectedDistribution->schluesselId == key && form() != nullptr;
        },
        10000));
    const std::optional<KeyDistribution> draft = state()->selectedDistribution;
    ASSERT_TRUE(draft.has_value());
    const std::vector<KeyDistribution>* listBefore = &state()->distributions.items();

    backend().faults().releaseHangs();
    ASSERT_TRUE(pumpUntil([&] { return &state()->distributions.items() != listBefore; }, 10000))
        << "the answer reached the list";
    EXPECT_TRUE(state()->isDraftNewDistribution);
    ASSERT_TRUE(state()->selectedDistribution.has_value());
    EXPECT_EQ(state()->selectedDistribution->schluesselId, key);
    EXPECT_EQ(state()->selectedDistribution->schluesselausgabeId, draft->schluesselausgabeId);
    EXPECT_NE(form(), nullptr);
    // The drawer's header: every key again, for the next row.
    QTest::mouseClick(drawer()->header(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !state()->selectedKey; }, 10000));
  }
}

// A new distribution has not been handed out before it is saved: "Schlüsselrückgabe" is not offered
// on it, and it is saved without a return date. Once saved it is offered and gives the key back.
TEST_F(KeyFormRoad, ANewDistributionIsReturnedOnlyOnceSaved) {
  openKeyManagement();
  KeyDistributionForm* f = startDraft(QStringLiteral("SZ-12"));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(state()->isDraftNewDistribution);
  EXPECT_FALSE(f->returnButton()->isVisible()) << "a draft offers \"Schlüsselrückgabe\"";
  EXPECT_EQ(f->returnDateBox()->text(), QStringLiteral("-"));
  typeInto(f->lineEdit(QStringLiteral("vorname")), QStringLiteral("Lea"));
  typeInto(f->lineEdit(QStringLiteral("nachname")), QStringLiteral("Weber"));
  backend().recorder().clear();
  ASSERT_TRUE(save(f));
  auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].schluesselausgabezurueck(), 0) << "the new distribution went out returned";

  ASSERT_TRUE(pumpUntil([&] {
    return form() && !state()->isDraftNewDistribution && form()->returnButton()->isVisible();
  })) << "the saved distribution offers no return";
  f = form();
  QTest::mouseClick(f->returnButton(), Qt::LeftButton);
  EXPECT_NE(f->returnDateBox()->text(), QStringLiteral("-"));
  backend().recorder().clear();
  ASSERT_TRUE(save(f));
  sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].schluesselausgabeid(), 0);
  EXPECT_NE(sent[0].schluesselausgabezurueck(), 0);
}

TEST_F(KeyFormRoad, TheFormOffersTheTypesOfUseOfItsOwnParish) {
  plantTypeOfUse(101, 9201, QStringLiteral("Nur St. Martin"));
  plantTypeOfUse(102, 9202, QStringLiteral("Vermietung"));
  openKeyManagement();
  KeyDistributionForm* f = editFromCard(QStringLiteral("Verena Meier"));
  ASSERT_NE(f, nullptr);
  // The shared type of use, the demo parish's own one and the one planted here.
  ASSERT_TRUE(pumpUntil([&] { return f->typeOfUseBox()->count() == 3; }, 10000));
  EXPECT_EQ(itemTexts(f->typeOfUseBox()), (QStringList{"Dauerhaft", "Leihweise", "Nur St. Martin"}));

  container().notifier(sessionManagerProvider).setActiveTenant(102);
  ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == 102; }, 10000));
  ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/dashboard"); }, 10000));
  ASSERT_TRUE(selectTab(AppTabId::keyManagement));
  ASSERT_TRUE(pumpUntil([&] { return drawer() && tileRow(QStringLiteral("PS-31")) >= 0; }, 15000))
      << location().toStdString() << " " << (drawer() ? tiles().join(", ").toStdString() : "no drawer");
  f = startDraft(QStringLiteral("PS-31"));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return form() && itemTexts(form()->typeOfUseBox()).contains("Vermietung"); }, 10000))
      << itemTexts(form()->typeOfUseBox()).join(", ").toStdString();
  f = form();
  EXPECT_EQ(itemTexts(f->typeOfUseBox()), (QStringList{"Dauerhaft", "Befristet", "Vermietung"}));

  typeInto(f->lineEdit(QStringLiteral("vorname")), QStringLiteral("Rita"));
  typeInto(f->lineEdit(QStringLiteral("nachname")), QStringLiteral("Frei"));
  // Chosen with the keys: the third entry.
  f->typeOfUseBox()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(f->typeOfUseBox(), Qt::Key_Down);
  QTest::keyClick(f->typeOfUseBox(), Qt::Key_Down);
  QTest::keyClick(f->typeOfUseBox(), Qt::Key_Down);
  EXPECT_EQ(f->typeOfUseBox()->currentText(), QStringLiteral("Vermietung"));
  backend().recorder().clear();
  ASSERT_TRUE(save(f));
  const auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].pfarreiid(), 102);
  EXPECT_EQ(sent[0].txtidbenutzungsart(), 9202);
}

// The demo's parishes each have a type of use and a key category of their own beside the shared
// ones: the type-of-use drop-down and the categories of the settings show a parish's own entry and
// never the other parish's, also after a switch of parish.
TEST_F(KeyFormRoad, EachParishShowsItsOwnTypeOfUseAndKeyCategory) {
  struct ParishCase {
    int64_t tenant;
    const char* keySet;
    const char* typeOfUse;
    const char* category;
    const char* otherTypeOfUse;
    const char* otherCategory;
  };
  const ParishCase cases[] = {
      {101, "SZ-12", "Leihweise", "Sakristeischlüssel", "Befristet", "Glockenturmschlüssel"},
      {102, "PS-31", "Befristet", "Glockenturmschlüssel", "Leihweise", "Sakristeischlüssel"},
  };
  // Opens the drop-down with a click and reads the entries its open list shows; closes it again.
  const auto openedEntries = [&](QComboBox* box) {
    QStringList shown;
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    EXPECT_TRUE(pumpUntil([&] { return list->isVisible(); }, 5000));
    for (int row = 0; row < list->model()->rowCount(); ++row)
      shown << list->model()->index(row, box->modelColumn()).data().toString();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(pumpUntil([&] { return !list->isVisible(); }, 5000));
    return shown;
  };
  openKeyManagement();
  for (const ParishCase& parish : cases) {
    SCOPED_TRACE(parish.tenant);
    if (shell()->activeTenantId() != parish.tenant) {
      container().notifier(sessionManagerProvider).setActiveTenant(parish.tenant);
      ASSERT_TRUE(pumpUntil([&] { return shell()->activeTenantId() == parish.tenant; }, 10000));
      ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/dashboard"); }, 10000));
      ASSERT_TRUE(selectTab(AppTabId::keyManagement));
    }
    ASSERT_TRUE(pumpUntil([&] { return drawer() && tileRow(QString::fromUtf8(parish.keySet)) >= 0; }, 15000));

    // A new distribution's types of use.
    KeyDistributionForm* f = startDraft(QString::fromUtf8(parish.keySet));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return form() && form()->typeOfUseBox()->count() == 2; }, 10000))
        << itemTexts(form()->typeOfUseBox()).join(", ").toStdString();
    QComboBox* types = form()->typeOfUseBox();
    if (auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("keyManagementScroll")))
      scroll->ensureWidgetVisible(types);
    const QStringList typesShown = openedEntries(types);
    EXPECT_EQ(typesShown, (QStringList{QStringLiteral("Dauerhaft"), QString::fromUtf8(parish.typeOfUse)}));
    EXPECT_FALSE(typesShown.contains(QString::fromUtf8(parish.otherTypeOfUse)));

    // The key categories, on their tab of the settings.
    pressBar(QStringLiteral("Einstellungen"));
    KeyManagementSettingsPanel* panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      panel = nullptr;
      for (auto* slideIn : window_->findChildren<KeySettingsSlideIn*>())
        if (slideIn->isVisible()) panel = slideIn->findChild<KeyManagementSettingsPanel*>();
      return panel != nullptr;
    }, 10000));
    QTest::mouseClick(panel->tabButtons().at(1), Qt::LeftButton);
    TxtOptionsSettingsScreen* categories = nullptr;
    const auto categoryTitles = [&] {
      QStringList titles;
      if (categories)
        for (TxtOptionRow* row : categories->rows()) titles << row->title();
      return titles;
    };
    ASSERT_TRUE(pumpUntil([&] {
      categories = qobject_cast<TxtOptionsSettingsScreen*>(panel->currentScreen());
      return categories && categories->rows().size() == 3;
    }, 10000)) << categoryTitles().join(", ").toStdString();
    EXPECT_EQ(categoryTitles(), (QStringList{QStringLiteral("Hauptschlüssel"), QStringLiteral("Zimmerschlüssel"),
                                             QString::fromUtf8(parish.category)}));
    EXPECT_FALSE(categoryTitles().contains(QString::fromUtf8(parish.otherCategory)));
    for (auto* slideIn : window_->findChildren<KeySettingsSlideIn*>())
      if (slideIn->isVisible()) QTest::keyClick(slideIn, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] {
      for (auto* slideIn : window_->findChildren<KeySettingsSlideIn*>())
        if (slideIn->isVisible()) return false;
      return true;
    }, 10000));

    // A new key set from the drawer's command bar: its dialog offers the same categories.
    pressBar(QStringLiteral("Neuer Schlüsselsatz"));
    KeyConfigurationForm* keyForm = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
      keyForm = nullptr;
      for (auto* candidate : QApplication::topLevelWidgets())
        if (candidate->isVisible())
          if (auto* found = candidate->findChild<KeyConfigurationForm*>()) keyForm = found;
      return keyForm != nullptr;
    }, 10000));
    ASSERT_TRUE(pumpUntil([&] { return keyForm->categoryBox()->count() >= 3; }, 10000))
        << itemTexts(keyForm->categoryBox()).join(", ").toStdString();
    EXPECT_TRUE(keyForm->categoryBox()->isEnabled());
    const QStringList offered = itemTexts(keyForm->categoryBox());
    EXPECT_TRUE(offered.contains(QString::fromUtf8(parish.category))) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains(QString::fromUtf8(parish.otherCategory))) << offered.join(", ").toStdString();
    QWidget* keyDialog = keyForm->window();
    QPointer<QWidget> watched(keyDialog);
    QTest::keyClick(keyDialog, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !watched || !watched->isVisible(); }, 10000));
  }
}

// An existing distribution chosen in its key set's history, as a user reaches it: a click on
// "Benutzungsart" opens the parish's types of use with the current one marked, and the keys choose
// another.
TEST_F(KeyFormRoad, TheTypeOfUseDropDownOpensWithTheParishsTypesAndTheCurrentOneMarked) {
  plantTypeOfUse(101, 9201, QStringLiteral("Nur St. Martin"));
  openKeyManagement();
  clickTile(QStringLiteral("SZ-12"));
  KeyDetailSummary* summary = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    KeyManagementPage* p = page();
    summary = p ? p->keySummary() : nullptr;
    return summary && summary->isVisible() && summary->history()->grid()->model()->rowCount() > 0;
  }, 15000));
  KeyDataGrid* history = summary->history()->grid();
  int verena = -1;
  for (int row = 0; row < history->model()->rowCount(); ++row)
    for (int column = 0; column < history->model()->columnCount(); ++column)
      if (history->model()->index(row, column).data().toString() == QStringLiteral("Verena Meier")) verena = row;
  ASSERT_GE(verena, 0);
  const QModelIndex cell = history->model()->index(verena, 0);
  history->scrollTo(cell);
  QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, history->visualRect(cell).center());
  ASSERT_TRUE(pumpUntil([&] { return form() != nullptr; }, 10000));
  QComboBox* types = form()->typeOfUseBox();
  ASSERT_TRUE(pumpUntil([&] { return types->count() == 3; }, 10000)) << itemTexts(types).join(", ").toStdString();
  ASSERT_EQ(types->currentText(), QStringLiteral("Dauerhaft"));

  const auto openAndCheck = [&](QComboBox* box, int current) {
    auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("keyManagementScroll"));
    if (scroll) scroll->ensureWidgetVisible(box);
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(pumpUntil([&] { return list->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    // Every entry is there, in a row of its own that the open list shows, the current one marked.
    const QStringList expected{"Dauerhaft", "Leihweise", "Nur St. Martin"};
    ASSERT_EQ(list->model()->rowCount(), expected.size());
    EXPECT_EQ(list->currentIndex().row(), current);
    for (int row = 0; row < expected.size(); ++row) {
      const QModelIndex entry = list->model()->index(row, box->modelColumn());
      EXPECT_EQ(entry.data().toString(), expected.at(row));
      const QRect shown = list->visualRect(entry);
      EXPECT_GT(shown.height(), 0) << row;
      EXPECT_TRUE(list->viewport()->rect().contains(shown))
          << row << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
          << " in " << list->viewport()->width() << "x" << list->viewport()->height() << " scrolled "
          << list->horizontalScrollBar()->value() << " box " << box->width() << " popup "
          << list->window()->width();
    }
    EXPECT_GE(list->window()->height(), static_cast<int>(expected.size()) * list->sizeHintForRow(0));
  };
  openAndCheck(types, 0);
  if (HasFatalFailure()) return;
  // The keys move in the open list and choose.
  QWidget* popupList = types->view();
  QTest::keyClick(popupList, Qt::Key_Down);
  QTest::keyClick(popupList, Qt::Key_Down);
  QTest::keyClick(popupList, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !types->view()->isVisible(); }, 5000));
  EXPECT_EQ(types->currentText(), QStringLiteral("Nur St. Martin"));
}

TEST_F(KeyFormRoad, TheWheelOverAnUnfocusedDropDownScrollsTheFormAndChangesNothing) {
  openKeyManagement();
  window_->resize(1280, 560);
  KeyDistributionForm* f = startDraft(QStringLiteral("SZ-12"));
  ASSERT_NE(f, nullptr);
  typeInto(f->lineEdit(QStringLiteral("vorname")), QStringLiteral("Jonas"));
  typeInto(f->lineEdit(QStringLiteral("nachname")), QStringLiteral("Graf"));
  QComboBox* types = f->typeOfUseBox();
  ASSERT_TRUE(pumpUntil([&] { return types->count() > 0; }, 10000));
  auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("keyManagementScroll"));
  ASSERT_NE(scroll, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }))
      << "the form must be taller than its page";
  scroll->ensureWidgetVisible(types);
  const int before = scroll->verticalScrollBar()->value();
  EXPECT_FALSE(types->hasFocus());
  EXPECT_EQ(types->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";

  turnWheel(types, -1);
  EXPECT_EQ(types->currentIndex(), -1) << "the wheel chose " << types->currentText().toStdString();
  EXPECT_GT(scroll->verticalScrollBar()->value(), before) << "the form scrolls instead";
  backend().recorder().clear();
  ASSERT_TRUE(save(f));
  auto sent = sentDistributions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].txtidbenutzungsart(), 0) << "a type of use nobody chose";

  // With the focus the drop-down takes the wheel.
  types->setFocus(Qt::TabFocusReason);
  turnWheel(types, -1);
  EXPECT_EQ(types->currentIndex(), 0);
}

TEST_F(KeyFormRoad, TheRoomDialogHasOneTitleBarAndEnterConfirmsTheChoice) {
  openKeyManagement();
  clickTile(QStringLiteral("SZ-12"));
  KeyDetailSummary* summary = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return page() && (summary = page()->keySummary()) && summary->isVisible(); }));
  RoomAssignmentSection* rooms = summary->rooms();
  ASSERT_TRUE(pumpUntil([&] { return rooms->tiles().size() == 1; }, 10000));
  backend().recorder().clear();
  QTest::mouseClick(rooms->addButton(), Qt::LeftButton);
  QPointer<AddRoomAssignmentDialog> dialog;
  ASSERT_TRUE(pumpUntil([&] {
    dialog = window_->findChild<AddRoomAssignmentDialog*>();
    return dialog && dialog->isVisible();
  }));
  // One title bar, its own: the window manager adds none, and dragging the title moves the dialog.
  EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
  auto* title = dialog->findChild<QLabel*>(QStringLiteral("roomDialogTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QStringLiteral("Raum zuweisen"));
  const QPoint before = dialog->pos();
  QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 10));
  QMouseEvent drag(QEvent::MouseMove, QPointF(70, 50), title->mapToGlobal(QPointF(70, 50)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(title, &drag);
  QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(70, 50));
  EXPECT_EQ(dialog->pos(), before + QPoint(60, 40));
  // A building with a room still free, then that room, chosen with the keys.
  dialog->buildingBox()->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < dialog->buildingBox()->count() && dialog->roomBox()->count() == 0; ++i)
    QTest::keyClick(dialog->buildingBox(), Qt::Key_Down);
  ASSERT_GT(dialog->roomBox()->count(), 0);
  dialog->roomBox()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog->roomBox(), Qt::Key_Down);
  const int64_t room = dialog->roomBox()->currentData().toLongLong();
  ASSERT_GT(room, 0);

  QTest::keyClick(dialog->roomBox(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !dialog || !dialog->isVisible(); }));
  ASSERT_TRUE(pumpUntil([&] { return rooms->tiles().size() == 2; }, 10000)) << "the choice was dropped";
  const auto calls = backend().recorder().callsWithAction(communicator::KEY_COMMAND_RAUMSCHLUESSEL);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(proto::unpack<key_management::ProtoRaumschluessel>(calls[0].command->data()).raumid(), room);
}

// A change to a code table made while its first read is still on its way: the read's answer,
// taken before the change, must not wipe the change out when it arrives after it.
QCoro::Task<void> addInto(QCoro::Task<TxtModel> adding, std::shared_ptr<std::optional<TxtModel>> out) {
  *out = co_await std::move(adding);
}

TEST_F(KeyFormRoad, AnEntryAddedBeforeTheCodeTableFirstLoadedStays) {
  openKeyManagement();
  const KeyTxtOptionsKey categories{QStringLiteral("schluesseltyp"), kKeyTenant};
  const auto settled = [&] {
    for (const auto& call : backend().recorder().calls())
      if (!call.finished && !call.isLiveStream()) return false;
    return UiDispatcher::queued() == 0;
  };
  ASSERT_TRUE(pumpUntil(settled, 10000)) << "the start's loads are done";
  fake::ActionFault late;
  late.holdAnswer = true;
  late.times = 1;
  backend().faults().setActionFault(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, late);
  (void)container().read(keyTxtOptionsProvider(categories));
  ASSERT_TRUE(pumpUntil([&] { return backend().faults().hungCount() == 1; }, 10000)) << "the read was taken";

  TxtModel entry;
  entry.txtName = QStringLiteral("Tresorschlüssel");
  entry.txtArt = QStringLiteral("schluesseltyp");
  entry.langId = 1;
  const int open = GrpcCallRegister::openCount();
  auto added = std::make_shared<std::optional<TxtModel>>();
  auto task = addInto(container().notifier(keyTxtOptionsProvider(categories)).addOption(entry), added);
  // The add is stored and its answer has reached the client before the read's answer goes out.
  ASSERT_TRUE(pumpUntil(
      [&] {
        const auto adds = backend().recorder().callsWithAction(communicator::KEY_COMMAND_TXT);
        return adds.size() == 1 && adds[0].finished && GrpcCallRegister::openCount() <= open &&
               UiDispatcher::queued() == 0;
      },
      10000));
  backend().faults().releaseHangs();
  ASSERT_TRUE(pumpUntil([&] { return added->has_value(); }, 10000));
  const auto names = [&] {
    QStringList out;
    const auto table = container().read(keyTxtOptionsProvider(categories));
    if (const auto* list = table.valueOrNull())
      for (const TxtModel& t : *list) out << t.txtName;
    return out;
  };
  // The read's answer has arrived as well.
  ASSERT_TRUE(pumpUntil([&] { return GrpcCallRegister::openCount() < open && UiDispatcher::queued() == 0; }));
  ASSERT_TRUE(pumpUntil([&] { return !container().read(keyTxtOptionsProvider(categories)).isLoading(); }));
  EXPECT_EQ(names(), (QStringList{"Hauptschlüssel", "Zimmerschlüssel", "Sakristeischlüssel", "Tresorschlüssel"}))
      << names().join(", ").toStdString();
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// The keyboard walks the person's fields in the order they stand: Tab from "Mobil" reaches
// "E-Mail" and goes on into the distribution, Shift+Tab from "E-Mail" comes back to "Mobil".
TEST_F(KeyFormRoad, TabWalksThePersonsFieldsInTheirOrder) {
  openKeyManagement();
  KeyDistributionForm* f = startDraft(QStringLiteral("SZ-12"));
  ASSERT_NE(f, nullptr);
  QLineEdit* phone = f->lineEdit(QStringLiteral("telefon"));
  QLineEdit* mobile = f->lineEdit(QStringLiteral("mobil"));
  QLineEdit* email = f->lineEdit(QStringLiteral("email"));
  QTest::mouseClick(phone, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return phone->hasFocus(); }));
  const auto name = [] {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName().toStdString() : std::string("<none>");
  };
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(mobile->hasFocus()) << name();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(email->hasFocus()) << name();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(mobile->hasFocus()) << name();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(email->hasFocus()) << name();
  // On from "E-Mail": into the distribution below, not back up to the person's search.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QWidget* next = QApplication::focusWidget();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, f->personSearchButton());
  EXPECT_TRUE(f->isAncestorOf(next)) << name();
  EXPECT_GT(next->mapTo(f, QPoint(0, 0)).y(), email->mapTo(f, QPoint(0, 0)).y()) << name();
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// "Person suchen" opens the person search in a window of its own whose rounded corners are cut
// out of the window rather than left see-through (a desktop without compositing shows those black).
TEST_F(KeyFormRoad, ThePersonSearchIsARoundedWindowWithoutSeeThroughCorners) {
  openKeyManagement();
  KeyDistributionForm* f = startDraft(QStringLiteral("SZ-12"));
  ASSERT_NE(f, nullptr);
  QTest::mouseClick(f->personSearchButton(), Qt::LeftButton);
  PersonSearchDialog* dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<PersonSearchDialog*>(top); shown && shown->isVisible()) dialog = shown;
    return dialog != nullptr && dialog->input()->hasFocus();
  }, 10000));
  QTest::keyClicks(dialog->input(), QStringLiteral("er"));
  QTest::keyClick(dialog->input(), Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] {
    return dialog->content() == PersonSearchDialog::Content::results && !dialog->controller()->isLoading();
  }, 10000));
  ASSERT_GE(dialog->tiles().size(), 4);
  saveScreenshot(dialog, QStringLiteral("person_search_over_key_form"));
  // The corners are not part of the window; nothing of it is see-through.
  EXPECT_FALSE(dialog->testAttribute(Qt::WA_TranslucentBackground));
  const QRegion shape = dialog->mask();
  ASSERT_FALSE(shape.isEmpty());
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(dialog->width() - 1, dialog->height() - 1)));
  EXPECT_TRUE(shape.contains(dialog->rect().center()));
  EXPECT_TRUE(shape.contains(QPoint(dialog->width() / 2, 0)));
  const QPointer<PersonSearchDialog> guard(dialog);
  QTest::keyClick(dialog->input(), Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([&] { return !guard || !guard->isVisible(); }));
}

}  // namespace
}  // namespace velmora::test
