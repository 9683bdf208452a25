/*
 * Builds a scrollable strip of clickable tiles, one per entry of the state's household, laid out
 * top-to-bottom or left-to-right according to the orientation. For each entry, the name parts,
 * gender and birth date are looked up in the household's data by the entry's keyIdBw. The icon
 * comes from the birth date, the gender decided by isWoman and the current year, and the avatar
 * colour comes from the status name found by statusName. The tile whose keyIdBw equals the
 * selected member's gets the highlight background. A left click released inside a tile hands a
 * copy of its entry to onSelect.
 */
#include "modules/members/presentation/main/persons_list_widget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "core/utils/server_text.h"
#include "modules/members/helpers/person_field_generator.h"
#include "modules/members/helpers/person_icon_helper.h"
#include "modules/members/helpers/person_state_helper.h"
#include "modules/members/presentation/widgets/person_status_avatar.h"
#include "shared/theme/app_style.h"

namespace velmora {

namespace {

// One tile; a click selects its member.
class MembersPersonTile : public QFrame {
 public:
  // onTap may be empty; the release handler then does nothing.
  MembersPersonTile(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts only on a left-button release that ends inside the tile, so a press dragged out of the
    // tile and released elsewhere selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Plain-text format keeps markup in a name from being rendered; the shown text and the tooltip are
// each derived from the same raw text by their own helper.
QLabel* membersPlainLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  label->setText(shownServerText(text));
  label->setToolTip(serverToolTip(text));
  return label;
}

}  // namespace

// The gender field holds an id as text: a value that does not parse as an integer, or an id absent
// from genders, gives false. The first entry with that id decides; its system name is lowercased
// before comparing, so "W" matches too, and a missing system name compares as empty text.
bool PersonsListWidget::isWoman(const std::vector<TxtModel>& genders, const QString& genderValue) {
  bool ok = false;
  const int64_t id = genderValue.toLongLong(&ok);
  if (!ok) return false;
  for (const TxtModel& txt : genders)
    if (txt.id == id) return txt.txtSys.value_or(QString()).toLower() == QLatin1String("w");
  return false;
}

// The first entry with that id wins; an unknown id and an entry without a system name both give
// empty text, which getColor then receives.
QString PersonsListWidget::statusName(const std::vector<TxtModel>& states, int64_t stateId) {
  for (const TxtModel& txt : states)
    if (txt.id == stateId) return txt.txtSys.value_or(QString());
  return {};
}

PersonsListWidget::PersonsListWidget(const MembersMainState& state, Qt::Orientation orientation, int currentYear,
                                     std::function<void(const HouseholdMemberModel&)> onSelect, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName(QStringLiteral("membersPersonsList"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  const bool vertical = orientation == Qt::Vertical;
  // A vertical list never scrolls sideways; a horizontal one scrolls sideways only when the tiles
  // overflow.
  setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // A Tab stop of its own (the arrows scroll it): it shows when it has the focus.
  FocusRing::attach(this);
  auto* content = new QWidget;
  auto* list = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, content);
  list->setContentsMargins(8, 8, 8, 8);
  list->setSpacing(4);

  // All field lookups below search this one list, keyed by each entry's keyIdBw.
  const std::vector<DataModel>& values = state.family.datas;
  for (const HouseholdMemberModel& entry : state.family.entries) {
    const QString part1 = PersonFieldGenerator::getFieldValue(values, PersonFieldGenerator::kNamePart1Field, entry.keyIdBw);
    const QString part2 = PersonFieldGenerator::getFieldValue(values, PersonFieldGenerator::kNamePart2Field, entry.keyIdBw);
    const QString gender = PersonFieldGenerator::getFieldValue(values, PersonFieldGenerator::kGenderField, entry.keyIdBw);
    const char32_t icon = PersonIconHelper::getPersonIcon(
        PersonFieldGenerator::getFieldValue(values, PersonFieldGenerator::kBirthDateField, entry.keyIdBw),
        isWoman(state.genders, gender) ? PersonGenderHelper::woman : PersonGenderHelper::men, currentYear);
    const QColor status = PersonStateHelper::getColor(statusName(state.hhbwStates, entry.stateId));
    // Selection compares keyIdBw only, so entries sharing a keyIdBw would all be highlighted.
    const bool selected = entry.keyIdBw == state.selectedHouseholdMember.keyIdBw;

    // The entry is captured by value, so the tile reports its own copy even after the state it
    // came from is gone; an empty onSelect is skipped.
    auto* tile = new MembersPersonTile([onSelect, entry] { if (onSelect) onSelect(entry); }, content);
    tile->setObjectName(QStringLiteral("memberPersonTile_%1").arg(entry.keyIdBw));
    tile->setProperty("selected", selected);
    // The id selector limits the rule to this frame, keeping it off the child labels, which are
    // QFrames too.
    tile->setStyleSheet(selected ? QStringLiteral("QFrame#%1 { background: palette(highlight); border-radius: 8px; }")
                                       .arg(tile->objectName())
                                 : QStringLiteral("QFrame#%1 { border-radius: 8px; }").arg(tile->objectName()));
    // The names of the selected tile in the highlight's own text colour, in either theme.
    const auto nameOnTile = [selected](QLabel* label) {
      if (selected) label->setForegroundRole(QPalette::HighlightedText);
      return label;
    };
    if (vertical) {
      auto* row = new QHBoxLayout(tile);
      row->setContentsMargins(6, 4, 6, 4);
      row->setSpacing(8);
      row->addWidget(new PersonStatusAvatar(icon, status, 35, tile));
      // Both parts are joined with one space, so an empty part leaves a leading or trailing space.
      auto* name = nameOnTile(membersPlainLabel(part1 + QLatin1Char(' ') + part2, 14, QFont::Normal, tile));
      name->setObjectName(QStringLiteral("memberPersonName"));
      name->setMinimumWidth(0);
      // The Ignored horizontal policy lets the label shrink below its text width, so a long name
      // does not widen the list.
      name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      row->addWidget(name, 1);
    } else {
      // A fixed width gives every tile in the horizontal strip the same size, whatever its names.
      tile->setFixedWidth(112);
      auto* column = new QVBoxLayout(tile);
      column->setContentsMargins(4, 4, 4, 4);
      column->setSpacing(4);
      column->addWidget(new PersonStatusAvatar(icon, status, 50, tile), 0, Qt::AlignHCenter);
      auto* first = nameOnTile(membersPlainLabel(part1, 13, QFont::DemiBold, tile));
      first->setObjectName(QStringLiteral("memberPersonName"));
      first->setAlignment(Qt::AlignHCenter);
      first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      auto* second = nameOnTile(membersPlainLabel(part2, 12, QFont::Normal, tile));
      second->setAlignment(Qt::AlignHCenter);
      second->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      column->addWidget(first);
      column->addWidget(second);
    }
    list->addWidget(tile);
  }
  // The stretch after the last tile keeps the tiles packed at the start of the strip.
  list->addStretch(1);
  setWidget(content);
}

}  // namespace velmora
