/*
 * Builds the panel once: a centred, word-wrapping label and a tonal button between two equal
 * stretches, so the pair sits in the vertical middle. Both texts and the button's enabled state
 * arrive later through setTexts. A click is re-emitted as retryRequested.
 */
#include "core/widgets/load_failure_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/components/app_buttons.h"

namespace velmora {

LoadFailurePanel::LoadFailurePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loadFailurePanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  column->addStretch(1);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("loadFailureMessage"));
  // Plain text keeps a message with angle brackets from being read as rich text.
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_);
  retry_ = createTonalButton(QString(), this);
  retry_->setObjectName(QStringLiteral("loadFailureRetry"));
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(retry_, &QPushButton::clicked, this, &LoadFailurePanel::retryRequested);
}

void LoadFailurePanel::setTexts(const QString& message, const QString& retryLabel, bool retryEnabled) {
  message_->setText(message);
  retry_->setText(retryLabel);
  // Disabling the button while a load runs keeps a second retry from starting on top of it.
  retry_->setEnabled(retryEnabled);
}

QString LoadFailurePanel::message() const {
  return message_->text();
}

}  // namespace velmora
