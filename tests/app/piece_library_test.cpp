// The charts and the PDF viewer are libraries of their own, loaded when a screen first needs
// them: the application library does not list the charting or PDF libraries, so the program
// starts without loading and binding them, and a piece that cannot be loaded is explained.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <elf.h>
#include <link.h>

#include <set>
#include <string>
#include <vector>

#include "shared/pieces/chart_piece.h"
#include "shared/pieces/pdf_piece.h"
#include "shared/pieces/piece_library.h"

namespace velmora {
namespace {

// The DT_NEEDED entries of an ELF file (64-bit), read from its dynamic section.
std::vector<std::string> neededLibraries(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < static_cast<qint64>(sizeof(Elf64_Ehdr))) return {};
  const auto* data = reinterpret_cast<const char*>(file.map(0, file.size()));
  if (!data) return {};
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(data);
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(data + header->e_shoff);
  std::vector<std::string> needed;
  for (int i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNAMIC) continue;
    const char* names = data + sections[sections[i].sh_link].sh_offset;
    const auto* entries = reinterpret_cast<const Elf64_Dyn*>(data + sections[i].sh_offset);
    for (size_t j = 0; j < sections[i].sh_size / sizeof(Elf64_Dyn) && entries[j].d_tag != DT_NULL; ++j)
      if (entries[j].d_tag == DT_NEEDED) needed.emplace_back(names + entries[j].d_un.d_val);
  }
  return needed;
}

// Where the process loaded a library of the given file name from; empty when it did not.
QString loadedPath(const std::string& fileName) {
  struct Search {
    std::string name;
    QString path;
  } search{fileName, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* found = static_cast<Search*>(data);
        const QFileInfo loaded(QString::fromLocal8Bit(info->dlpi_name));
        if (loaded.fileName().toStdString() != found->name) return 0;
        found->path = loaded.absoluteFilePath();
        return 1;
      },
      &search);
  return search.path;
}

TEST(PieceLibrary, TheApplicationLibraryNeedsNeitherTheChartsNorThePdfLibraries) {
  // The application library and, in the builds of separate libraries, the program's own libraries
  // it needs (loaded in this process too).
  const std::set<std::string> deferred = {"libQt6Charts.so.6", "libQt6OpenGL.so.6", "libQt6OpenGLWidgets.so.6",
                                          "libQt6Pdf.so.6", "libQt6PdfWidgets.so.6"};
  std::vector<QString> toRead = {QStringLiteral(VELMORA_TEST_APP_LIBRARY)};
  std::set<QString> read;
  while (!toRead.empty()) {
    const QString path = toRead.back();
    toRead.pop_back();
    if (!read.insert(path).second) continue;
    const std::vector<std::string> needed = neededLibraries(path);
    ASSERT_FALSE(needed.empty()) << "no dependencies read from " << path.toStdString();
    for (const std::string& name : needed) {
      EXPECT_FALSE(deferred.count(name)) << path.toStdString() << " needs " << name;
      if (name.rfind("libvelmora_", 0) != 0) continue;
      const QString own = loadedPath(name);
      ASSERT_FALSE(own.isEmpty()) << name << " is not loaded in the test";
      toRead.push_back(own);
    }
  }
}

TEST(PieceLibrary, ThePiecesLoadFromTheFolderOfTheApplicationCode) {
  ChartPiece* charts = chartPiece();
  ASSERT_NE(charts, nullptr);
  EXPECT_EQ(chartPiece(), charts) << "loaded once";
  EXPECT_EQ(loadedPath("libvelmora_charts_piece.so"),
            QDir(pieceFolder()).absoluteFilePath(pieceFileName(QStringLiteral("charts"))));
  ASSERT_NE(pdfPiece(), nullptr);
  EXPECT_EQ(loadedPath("libvelmora_pdf_piece.so"),
            QDir(pieceFolder()).absoluteFilePath(pieceFileName(QStringLiteral("pdf"))));
}

TEST(PieceLibrary, APieceThatCannotBeLoadedIsNullWithTheReason) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString notALibrary = folder.filePath(QStringLiteral("libvelmora_text_piece.so"));
  {
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library\n");
  }
  const QString pdf = QDir(pieceFolder()).absoluteFilePath(pieceFileName(QStringLiteral("pdf")));
  struct Case {
    const char* what;
    QString path;
    const char* entry;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", folder.filePath(QStringLiteral("libvelmora_gone_piece.so")), "velmora_chart_piece_v1",
       "is missing"},
      {"not a library", notALibrary, "velmora_chart_piece_v1", "could not be loaded"},
      {"another piece's entry", pdf, "velmora_chart_piece_v1", "has no entry function velmora_chart_piece_v1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PieceLibrary library(c.path, c.entry);
    EXPECT_EQ(library.interface(), nullptr);
    EXPECT_TRUE(library.error().contains(QLatin1String(c.reason))) << library.error().toStdString();
    EXPECT_TRUE(library.error().contains(c.path)) << library.error().toStdString();
    EXPECT_EQ(library.interface(), nullptr) << "asked again";
  }
  PieceLibrary real(pdf, "velmora_pdf_piece_v1");
  EXPECT_NE(real.interface(), nullptr);
  EXPECT_TRUE(real.error().isEmpty());
}

}  // namespace
}  // namespace velmora
