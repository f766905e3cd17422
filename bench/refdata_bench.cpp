// Storing a dictionary set of 100,000 items, beside the bare libraries doing
// the same work, alternately in each iteration of one run:
//  - the store alone: the parsed items written as the business object
//    writes them (delete every row, add each item, in one transaction),
//    against one prepared INSERT stepped per item in one transaction
//    (store_over_insert_ratio);
//  - the whole set, from the compressed reply to rows: inflate and the
//    business object's reply handling, against inflate, a streaming libxml2
//    read (xmlTextReader) and that insert loop (set_over_bare_ratio).
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/DictionaryModel.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/log/LogUtil.h"

namespace {

// Sizes both the reply text and the field table of the bare insert, so the two sides store equally
// many rows.
constexpr int kItems = 100000;
using clock_type = std::chrono::steady_clock;
double seconds(clock_type::time_point a, clock_type::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// mkdtemp replaces the XXXXXX within dir itself, so each call gets a folder of its own and a
// benchmark starts from an unchanged copy of the resource database.
std::string databaseCopy() {
  std::string dir = (std::filesystem::temp_directory_path() / "kivbench.XXXXXX").string();
  mkdtemp(dir.data());
  std::string path = dir + "/LORVANE_KIV.sqlite";
  std::filesystem::copy_file(std::string(KIV_TEST_RESOURCES_DIR) + "/LORVANE_KIV.sqlite", path);
  return path;
}

// The one source of an item's values, for the reply and for the bare insert alike, so both sides
// store the same data. The field number is the column's place in kInsert, counted from 0; field 4,
// the parent, is always empty. Item 123 gives 100123, dic23, 123, "名称 123", "", 23 and 1.
std::string itemField(int i, int field) {
  switch (field) {
    case 0: return std::to_string(100000 + i);
    case 1: return "dic" + std::to_string(i % 50);
    case 2: return std::to_string(i);
    case 3: return "名称 " + std::to_string(i);
    case 4: return "";
    case 5: return std::to_string(i % 100);
    default: return "1";
  }
}

// The nesting matters to bareSet, which finds items and leaves by depth: Root 0, Body 1, service
// 2, item 3, leaf 4.
std::string reply() {
  std::string s = "<Root><Header><Time>2013-05-01 08:00:00</Time><ServCode>iphone_dictionary</ServCode></Header>"
                  "<Body><service>";
  for (int i = 0; i < kItems; ++i)
    s += "<item><itemId>" + itemField(i, 0) + "</itemId><dictionaryCode>" + itemField(i, 1) +
         "</dictionaryCode><itemCode>" + itemField(i, 2) + "</itemCode><itemValue>" + itemField(i, 3) +
         "</itemValue><parentItemId></parentItemId><sortorder>" + itemField(i, 5) + "</sortorder><isLeaf>1</isLeaf></item>";
  return s + "</service></Body></Root>";
}

// The first seven placeholders follow the order of itemField and of kLeaves; the eighth,
// internalCode, is filled by step().
const char* kInsert =
    "INSERT INTO KIV_CL_DIC_ITEM (itemId,dictionaryCode,itemCode,itemValue,parentId,sortorder,isLeaf,"
    "internalCode) VALUES (?,?,?,?,?,?,?,?)";

// The bare store: one prepared statement in one transaction.
struct BareStore {
  // A second connection to the file that the project's data manager also writes. Each side has to
  // commit before the other starts, since SQLite lets only one connection write at a time.
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  explicit BareStore(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  // sqlite3_close refuses while a statement is still open, so commit(), which finalizes it, must
  // have followed the last begin().
  ~BareStore() { sqlite3_close(db); }
  void begin() {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM KIV_CL_DIC_ITEM WHERE 1=1", nullptr, nullptr, nullptr);
    // Prepared anew in each transaction, so the cost of compiling the statement is part of the
    // bare time.
    sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
  }
  // Columns count from 1. SQLITE_TRANSIENT makes SQLite copy the text, which bareSet needs: the
  // reader's value does not outlive the next read.
  void bind(int column, const char* text, int size) { sqlite3_bind_text(stmt, column, text, size, SQLITE_TRANSIENT); }
  void step() {
    // Bound again for each row because sqlite3_clear_bindings below sets this column back to NULL
    // too.
    sqlite3_bind_text(stmt, 8, "", 0, SQLITE_STATIC);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
    // sqlite3_reset keeps the bound values, so without this an item lacking a leaf would be stored
    // with the previous item's text.
    sqlite3_clear_bindings(stmt);
  }
  void commit() {
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

// The bare read and store of a reply: the items' leaf texts taken from a
// streaming reader and bound by the leaf's name.
void bareSet(BareStore& store, const std::string& compressed) {
  // Inflated in here because the project's side is timed with its own inflate.
  auto text = kiv::codec::inflate(compressed);
  xmlTextReaderPtr r = xmlReaderForMemory(text->data(), int(text->size()), nullptr, "UTF-8", XML_PARSE_NONET);
  static const char* const kLeaves[] = {"itemId", "dictionaryCode", "itemCode", "itemValue", "parentItemId",
                                        "sortorder", "isLeaf"};
  store.begin();
  int column = 0;
  while (xmlTextReaderRead(r) == 1) {
    int type = xmlTextReaderNodeType(r);
    // Depth 4 is a leaf of an item. The header's Time and ServCode are at depth 2 and pass by.
    if (type == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(r) == 4) {
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r));
      // Stays 0 for a name not in the list, so that leaf's text is ignored; itemCode, third in the
      // list, gives column 3.
      column = 0;
      for (int i = 0; i < 7; ++i)
        if (std::strcmp(name, kLeaves[i]) == 0) column = i + 1;
      // An empty leaf such as parentItemId yields no text node, so the empty string is bound at
      // once, or the column would be NULL; a text that follows replaces it.
      if (column) store.bind(column, "", 0);
    } else if (type == XML_READER_TYPE_TEXT && column) {
      const char* v = reinterpret_cast<const char*>(xmlTextReaderConstValue(r));
      store.bind(column, v, int(std::strlen(v)));
    } else if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r) == 3) {
      // Reached at the closing tag of an item, when its leaves have been bound; the leaves' own
      // closing tags are at depth 4.
      store.step();
    }
  }
  xmlFreeTextReader(r);
  store.commit();
}

void BM_StoreDictionaryItemsRatio(benchmark::State& state) {
  kiv::LogUtil::setConsoleEcho(false);
  std::string path = databaseCopy();
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>(path));
  // Parsing the reply and building the field table come before the loop, so only the writing of
  // rows is compared.
  auto parser = kiv::ResponseParser::parse<kiv::DictionaryParser>(reply());
  std::vector<std::array<std::string, 7>> fields(kItems);
  for (int i = 0; i < kItems; ++i)
    for (int f = 0; f < 7; ++f) fields[size_t(i)][size_t(f)] = itemField(i, f);
  kiv::DictionaryDAO dao;
  BareStore bare(path);
  double project = 0, baseline = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    if (!kiv::replaceTable(dao, parser->array)) state.SkipWithError("store failed");
    auto t1 = clock_type::now();
    bare.begin();
    for (const auto& item : fields) {
      for (int f = 0; f < 7; ++f) bare.bind(f + 1, item[size_t(f)].data(), int(item[size_t(f)].size()));
      bare.step();
    }
    bare.commit();
    auto t2 = clock_type::now();
    project += seconds(t0, t1);
    baseline += seconds(t1, t2);
  }
  kiv::Global::setDB(nullptr);
  // The mean in milliseconds: 1.2 s summed over 4 iterations gives 300.
  state.counters["store_ms"] = project / double(state.iterations()) * 1e3;
  state.counters["insert_ms"] = baseline / double(state.iterations()) * 1e3;
  state.counters["store_over_insert_ratio"] = baseline > 0 ? project / baseline : 0;
}
BENCHMARK(BM_StoreDictionaryItemsRatio)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_StoreDictionarySetRatio(benchmark::State& state) {
  kiv::LogUtil::setConsoleEcho(false);
  std::string path = databaseCopy();
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>(path));
  // Compressed once, ahead of the loop; both sides start from these same bytes.
  const std::string compressed = kiv::codec::deflate(reply());
  kiv::DictionaryBO bo;
  BareStore bare(path);
  double project = 0, baseline = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    // Needed in each round, as the handler is given the text by move.
    auto text = kiv::codec::inflate(compressed);
    if (!bo.callBackHandler(kiv::SoapResult(std::move(*text)))) state.SkipWithError("store failed");
    auto t1 = clock_type::now();
    bareSet(bare, compressed);
    auto t2 = clock_type::now();
    project += seconds(t0, t1);
    baseline += seconds(t1, t2);
  }
  kiv::Global::setDB(nullptr);
  state.counters["set_ms"] = project / double(state.iterations()) * 1e3;
  state.counters["bare_ms"] = baseline / double(state.iterations()) * 1e3;
  state.counters["set_over_bare_ratio"] = baseline > 0 ? project / baseline : 0;
}
BENCHMARK(BM_StoreDictionarySetRatio)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
