/*
 * Fills one fresh record per material element of a reply and keeps it once its id proves
 * non-empty.
 */
#include "client/fault/MatListParser.h"

namespace kiv {

std::shared_ptr<MaterialVO> MatListParser::parserXmlLineInfo(xmlNodePtr element, std::shared_ptr<MaterialVO> record) {
  CusfaultFieldsOf<MaterialVO>::fillFrom(*record, element);
  return record;
}

void MatListParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  // Cleared before the early returns, so a parser used again can't keep the materials of its last
  // reply.
  matListArray.reset();
  if (!returned(kStatusOK)) return;
  xmlNodePtr dataInfo = xml::lastChild(body, "data_info");
  if (!dataInfo) return;
  matListArray.emplace();
  for (xmlNodePtr m : xml::children(dataInfo, "material")) {
    auto vo = parserXmlLineInfo(m, std::make_shared<MaterialVO>());
    if (vo->materialId && !vo->materialId->empty()) matListArray->push_back(vo);
  }
}

}  // namespace kiv
