#pragma once

#include <QLibrary>
#include <QString>

namespace velmora {

class ChartPiece;
class PdfPiece;

// A library of the program loaded when it is first needed, in place of being loaded with the
// application library: it lies in the same folder and has one entry function, which returns its
// interface. The charts and the PDF viewer come this way (ChartPiece, PdfPiece), so that the
// libraries they need are loaded and bound only when a screen shows a chart or a PDF.
class PieceLibrary {
 public:
  PieceLibrary(const QString& path, const char* entry);
  PieceLibrary(const PieceLibrary&) = delete;
  PieceLibrary& operator=(const PieceLibrary&) = delete;

  // The interface the entry function returns; null when the library cannot be loaded (missing, a
  // dependency or a call that cannot be bound) or has no such entry: error() tells why. Loads on
  // the first call only; the library stays loaded for the life of the process.
  void* interface();
  const QString& error() const { return error_; }

 private:
  QLibrary library_;
  const char* entry_;
  bool tried_ = false;
  void* interface_ = nullptr;
  QString error_;
};

// The folder of the library holding the application's code, where its pieces lie.
QString pieceFolder();
// The file name of a piece in that folder ("libvelmora_<name>_piece.so").
QString pieceFileName(const QString& name);

// The charts and the PDF viewer, loaded on the first call. Null when the piece cannot be loaded:
// that is logged once, and the screen shows its other content without it.
ChartPiece* chartPiece();
PdfPiece* pdfPiece();

}  // namespace velmora
