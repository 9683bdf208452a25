#pragma once

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPromise>
#include <QSet>
#include <memory>

#include "modules/key_management/models/room_key_model.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class AppLocalizations;

// Assigns the key set to one more room: a building, one of its rooms not yet assigned, a remark.
class AddRoomAssignmentDialog : public QDialog {
  Q_OBJECT
 public:
  AddRoomAssignmentDialog(const AppLocalizations& l10n, QSet<int64_t> assignedRoomIds,
                          std::vector<KeyBuildingOptionModel> buildings,
                          std::vector<KeyRoomOptionModel> rooms, int64_t keyId, QWidget* parent);
  ~AddRoomAssignmentDialog() override;

  QComboBox* buildingBox() const { return building_; }
  QComboBox* roomBox() const { return room_; }
  QPlainTextEdit* remarkField() const { return remark_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* buildingError() const { return buildingError_; }
  QLabel* roomError() const { return roomError_; }
  QLabel* remarkError() const { return remarkError_; }
  const std::optional<RoomKeyModel>& answer() const { return answer_; }

  // The answer once the dialog closed: the new assignment, or nothing.
  QCoro::Task<std::optional<RoomKeyModel>> result();

 public slots:
  // Every way out (save, cancel, Escape, the window's close) ends here and hides the dialog.
  void done(int code) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fillRooms();
  void trySave();

  const AppLocalizations& l10n_;
  QSet<int64_t> assigned_;
  std::vector<KeyBuildingOptionModel> buildings_;
  std::vector<KeyRoomOptionModel> rooms_;
  int64_t keyId_;
  QComboBox* building_ = nullptr;
  QComboBox* room_ = nullptr;
  QPlainTextEdit* remark_ = nullptr;
  QLabel* buildingError_ = nullptr;
  QLabel* roomError_ = nullptr;
  QLabel* remarkError_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::optional<RoomKeyModel> answer_;
  bool finished_ = false;
  std::shared_ptr<QPromise<std::optional<RoomKeyModel>>> promise_;
};

// Opens the dialog over `context`'s window; completes with the new assignment or nothing.
QCoro::Task<std::optional<RoomKeyModel>> showAddRoomAssignmentDialog(
    QWidget* context, QSet<int64_t> assignedRoomIds, std::vector<KeyBuildingOptionModel> buildings,
    std::vector<KeyRoomOptionModel> rooms, int64_t keyId);

}  // namespace velmora
