// metadata.json of a document's working copy, as found on disk.
#include <stdexcept>

#include "fuzz_support.h"
#include "modules/documents/models/local_document_metadata.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  LocalDocumentMetadata metadata;
  try {
    metadata = LocalDocumentMetadata::fromJson(fuzz::bytesOf(data, size));
  } catch (const std::runtime_error&) {
    return 0;  // refused: the copy then counts as one with unreadable metadata
  }
  // What was read is written back unchanged: saving the metadata again loses nothing.
  const QByteArray written = metadata.toJson();
  LocalDocumentMetadata reread;
  try {
    reread = LocalDocumentMetadata::fromJson(written);
  } catch (const std::runtime_error& e) {
    fuzz::fail("written metadata reads back",
               QString::fromUtf8(e.what()) + QLatin1Char('\n') + QString::fromUtf8(written));
  }
  FUZZ_CHECK(reread == metadata, QString::fromUtf8(written));
  return 0;
}
