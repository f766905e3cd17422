// Reading bill list replies with the module parsers, beside libxml2 reading
// the same document and walking every node of it, in the same run: one page
// of 15 customer-fault bills and a reply of 1,000. The ratio of the two is
// reported as parser_over_libxml2_ratio.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <string>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "client/fault/CusfaultBillListModel.h"
#include "client/fault/CusfaultBillListParser.h"
#include "client/fault/NetfaultBillListParser.h"

namespace {

// A list reply as the back office writes it: every field of a bill filled.
std::string cusfaultReply(int bills) {
  std::string s =
      "<Root><Header><Time>2026-05-01 08:00:00</Time><ServCode>interfaceBO.saTaskInfoList_iphone</ServCode></Header>"
      "<Body><service><status>200 OK</status><data_info>";
  for (int i = 0; i < bills; ++i) {
    std::string task, bill;
    for (const auto& f : kiv::CusfaultBillListModel::fields()) {
      std::string value = std::string(f.name) == "customerName"   ? "张伟 " + std::to_string(i)
                          : std::string(f.name) == "faultAddress" ? "江宁区 双龙大道 " + std::to_string(i) + " 号"
                                                                  : std::to_string(100000 + i);
      std::string& to = kiv::CusfaultBillListModel::isTaskField(f.name) ? task : bill;
      to += "<" + std::string(f.name) + ">" + value + "</" + std::string(f.name) + ">";
    }
    s += "<saTask>" + task + "<saBill>" + bill + "</saBill></saTask>";
  }
  return s + "<pager><count>" + std::to_string(bills) + "</count></pager></data_info></service></Body></Root>";
}

// The bare library: the document read as the system reads documents, every
// node visited and every text looked at.
size_t walk(xmlNodePtr n) {
  size_t seen = 0;
  for (; n; n = n->next) {
    if (n->type == XML_TEXT_NODE && n->content) seen += xmlStrlen(n->content);
    seen += 1 + walk(n->children);
  }
  return seen;
}
size_t bareRead(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), nullptr, "UTF-8", kiv::xml::kParseOptions);
  size_t seen = walk(xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return seen;
}

void BM_CusfaultListRatio(benchmark::State& state) {
  const int bills = int(state.range(0));
  const std::string text = cusfaultReply(bills);
  using clock = std::chrono::steady_clock;
  double parser = 0, bare = 0;
  // Each first in every other iteration: whichever runs first pays for the
  // heap the other one just gave back.
  bool parserFirst = true;
  auto runParser = [&] {
    auto t0 = clock::now();
    auto p = kiv::BaseParser::parse<kiv::CusfaultBillListParser>(text);
    benchmark::DoNotOptimize(p);
    if (!p->cusBillListArray || int(p->cusBillListArray->size()) != bills) state.SkipWithError("not read");
    p.reset();
    parser += std::chrono::duration<double>(clock::now() - t0).count();
  };
  auto runBare = [&] {
    auto t0 = clock::now();
    benchmark::DoNotOptimize(bareRead(text));
    bare += std::chrono::duration<double>(clock::now() - t0).count();
  };
  for (auto _ : state) {
    if (parserFirst) {
      runParser();
      runBare();
    } else {
      runBare();
      runParser();
    }
    parserFirst = !parserFirst;
  }
  state.counters["bills"] = bills;
  state.counters["parser_over_libxml2_ratio"] = bare > 0 ? parser / bare : 0;
  state.counters["parser_us"] = parser / double(state.iterations()) * 1e6;
  state.counters["libxml2_us"] = bare / double(state.iterations()) * 1e6;
}
BENCHMARK(BM_CusfaultListRatio)->Arg(15)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
