// The XML configuration document of a view field, as the server sends it.
#include "fuzz_support.h"
#include "modules/members/domain/view_field_config_parser.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce();
  const QString xml = fuzz::textOf(data, size);
  const ViewFieldConfigParser::Result result = ViewFieldConfigParser::parse(xml);
  // A refused document gives the default configuration.
  if (result.error) FUZZ_CHECK(result.config == ViewFieldConfig{}, *result.error);
  // The logging entry point gives the same configuration.
  FUZZ_CHECK(ViewFieldConfigParser::fromXml(xml) == result.config, xml.left(200));
  return 0;
}
