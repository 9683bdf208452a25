#include "modules/documents/data/downloaded_file.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

std::filesystem::path downloadedFsPath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

}  // namespace

DownloadedFile::DownloadedFile(QString path, qint64 size, QString sha256)
    : path_(std::move(path)), size_(size), sha256_(std::move(sha256)) {}

DownloadedFile::~DownloadedFile() {
  if (!placed_) QFile::remove(path_);
}

bool DownloadedFile::replace(const QString& target) {
  if (placed_) return false;
  std::error_code error;
  std::filesystem::rename(downloadedFsPath(path_), downloadedFsPath(target), error);
  if (error) return false;
  placed_ = true;
  return true;
}

bool DownloadedFile::moveToNew(const QString& target) {
  if (placed_) return false;
  // A second name for the file fails when the target exists in any form; then the hidden one goes.
  std::error_code error;
  std::filesystem::create_hard_link(downloadedFsPath(path_), downloadedFsPath(target), error);
  if (error) return false;
  placed_ = true;
  QFile::remove(path_);
  return true;
}

}  // namespace velmora
