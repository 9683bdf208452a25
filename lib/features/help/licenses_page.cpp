#include "features/help/licenses_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shared/theme/app_theme.h"
#include "features/help/license_registry.h"
#include "shared/extensions/text_style_extensions.h"

namespace velmora {

QString LicensesPage::legalNotice() {
  return QStringLiteral("© Velmora Duza. Alle Rechte vorbehalten.");
}

LicensesPage::LicensesPage(QWidget* parent) : QWidget(parent) {
  const AppTheme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 0, 16, 16);
  column->setSpacing(4);

  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("licensesLogo"));
  const QPixmap pixmap(QStringLiteral(":/velmora/assets/icons/vp_logo_tran.png"));
  if (!pixmap.isNull()) logo->setPixmap(pixmap.scaledToHeight(64, Qt::SmoothTransformation));
  logo->setFixedHeight(64 + 24);
  logo->setContentsMargins(0, 12, 0, 12);
  logo->setAlignment(Qt::AlignCenter);
  column->addWidget(logo);

  auto* name = new QLabel(QStringLiteral("Velmora"), this);
  name->setObjectName(QStringLiteral("licensesAppName"));
  name->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::applyTo(name, theme.textTheme.headlineSmall);
  column->addWidget(name);

  version_ = new QLabel(this);
  version_->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::applyTo(version_, theme.textTheme.bodyMedium);
  version_->hide();
  column->addWidget(version_);

  auto* notice = new QLabel(legalNotice(), this);
  notice->setAlignment(Qt::AlignCenter);
  VelmoraTextStylesX::applyTo(notice,
                              theme.textTheme.bodySmall.withColor(theme.colorScheme.onSurfaceVariant));
  column->addWidget(notice);
  column->addSpacing(12);

  auto* body = new QHBoxLayout();
  list_ = new QListWidget(this);
  list_->setMaximumWidth(280);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(12);
  text_->setFont(mono);
  body->addWidget(list_);
  body->addWidget(text_, 1);
  column->addLayout(body, 1);

  const QList<LicenseEntry> entries = LicenseRegistry::entries();
  for (const LicenseEntry& e : entries) {
    auto* item = new QListWidgetItem(e.name, list_);
    item->setToolTip(e.source);
    item->setData(Qt::UserRole, e.text);
  }
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    text_->setPlainText(current ? current->data(Qt::UserRole).toString() : QString());
  });
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void LicensesPage::setVersionLabel(std::optional<QString> version) {
  version_->setVisible(version.has_value() && !version->isEmpty());
  version_->setText(version.value_or(QString()));
}

}  // namespace velmora
