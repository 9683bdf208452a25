#pragma once

#include <QApplication>
#include <QChildEvent>
#include <QObject>
#include <QStringList>

namespace velmora::test {

// The widgets made while it is in scope, each named by the class of the parent it was made in.
class WidgetBirths : public QObject {
 public:
  WidgetBirths() { qApp->installEventFilter(this); }
  ~WidgetBirths() override { qApp->removeEventFilter(this); }
  WidgetBirths(const WidgetBirths&) = delete;
  WidgetBirths& operator=(const WidgetBirths&) = delete;

  const QStringList& births() const { return births_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
      births_ << QString::fromLatin1(watched->metaObject()->className());
    return false;
  }

 private:
  QStringList births_;
};

}  // namespace velmora::test
