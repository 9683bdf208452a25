/*
 * Loads optional libraries on first use. PieceLibrary checks that the file exists, loads it with
 * every symbol bound, resolves one entry function and keeps what it returns, remembering the
 * outcome so later calls do no work. loadedPiece keeps one library per piece type in
 * function-local statics, in the folder of the module holding pieceFolder. It logs the first
 * failure only and casts the untyped interface to the piece class.
 */
#include "shared/pieces/piece_library.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include "core/logging/app_logger.h"
#include "shared/pieces/chart_piece.h"
#include "shared/pieces/pdf_piece.h"

namespace velmora {

PieceLibrary::PieceLibrary(const QString& path, const char* entry) : library_(path), entry_(entry) {
  // Every call of the piece is bound when it is loaded: one that cannot be is refused here, with
  // the loader's message, and not when a screen first uses it.
  library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

void* PieceLibrary::interface() {
  // A failed load is never retried: later calls return null and leave error() as it was.
  if (tried_) return interface_;
  tried_ = true;
  // Checked first, so a missing file gets its own message in place of the loader's.
  if (!QFileInfo::exists(library_.fileName())) {
    error_ = QStringLiteral("The library %1 is missing").arg(library_.fileName());
    return nullptr;
  }
  if (!library_.load()) {
    error_ = QStringLiteral("The library %1 could not be loaded: %2").arg(library_.fileName(), library_.errorString());
    return nullptr;
  }
  using Entry = void* (*)();
  const auto entry = reinterpret_cast<Entry>(library_.resolve(entry_));
  if (!entry) {
    error_ = QStringLiteral("The library %1 has no entry function %2")
                 .arg(library_.fileName(), QLatin1String(entry_));
    return nullptr;
  }
  // The caller casts this pointer straight back to its piece class, so the entry function must
  // return a pointer of that class.
  interface_ = entry();
  if (!interface_) error_ = QStringLiteral("The library %1 returned no interface").arg(library_.fileName());
  return interface_;
}

QString pieceFolder() {
  Dl_info info{};
  // dladdr on this function's own address names the shared object it lives in. When that fails,
  // the folder is empty and QDir resolves the piece against the current directory.
  if (dladdr(reinterpret_cast<void*>(&pieceFolder), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString pieceFileName(const QString& name) { return QStringLiteral("libvelmora_%1_piece.so").arg(name); }

namespace {

template <typename Piece>
Piece* loadedPiece(const QString& name, const char* entry) {
  // Built once for each piece type, on the first call; later calls reuse its cached result.
  static PieceLibrary library(QDir(pieceFolder()).absoluteFilePath(pieceFileName(name)), entry);
  static bool logged = false;
  auto* piece = static_cast<Piece*>(library.interface());
  // logged is static, so a failing piece is logged once, although every call still returns null.
  if (!piece && !logged) {
    logged = true;
    AppLogger::error(QStringLiteral("A part of the program could not be loaded: ") + library.error(),
                     ErrorLogArgs{.data = {{QStringLiteral("error"), library.error()}},
                                  .source = QStringLiteral("PieceLibrary")});
  }
  return piece;
}

}  // namespace

ChartPiece* chartPiece() { return loadedPiece<ChartPiece>(QStringLiteral("charts"), "velmora_chart_piece_v1"); }

PdfPiece* pdfPiece() { return loadedPiece<PdfPiece>(QStringLiteral("pdf"), "velmora_pdf_piece_v1"); }

}  // namespace velmora
