# Precompiled headers of the application library: the standard library, Qt, QCoro and the
# protobuf runtime, which nearly every file parses. gRPC stays out (few files need it, and it
# would make every other file load it). The user-interface library adds the widget headers.
set(VELMORA_CORE_PCH
  <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <set>
  <stdexcept> <string> <utility> <vector>
  <QByteArray> <QDateTime> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QObject> <QPointer> <QSet> <QSettings> <QString> <QStringList> <QTimer> <QVariant>
  <QColor> <QFont> <QNetworkAccessManager> <QNetworkReply>
  <qcoro/qcorotask.h>
  <google/protobuf/message.h> <google/protobuf/repeated_field.h>)
target_precompile_headers(velmora_core PRIVATE ${VELMORA_CORE_PCH})
target_precompile_headers(velmora_ui PRIVATE ${VELMORA_CORE_PCH}
  <QAbstractButton> <QAction> <QApplication> <QEvent> <QFrame> <QHBoxLayout> <QLabel>
  <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPainterPath> <QPushButton> <QStackedWidget>
  <QStyle> <QToolButton> <QVBoxLayout> <QWidget>)
