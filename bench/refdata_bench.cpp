// Storing a dictionary set of 100,000 items through its business object,
// beside a bare SQLite loop inserting the same rows with one prepared
// statement in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/DictionaryModel.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/files.h"

namespace {

constexpr int kItems = 100000;

std::string databaseCopy() {
  std::string dir = (std::filesystem::temp_directory_path() / "kivbench.XXXXXX").string();
  mkdtemp(dir.data());
  std::string path = dir + "/LORVANE_KIV.sqlite";
  std::filesystem::copy_file(std::string(KIV_TEST_RESOURCES_DIR) + "/LORVANE_KIV.sqlite", path);
  return path;
}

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

std::string reply() {
  std::string s = "<Root><Header><Time>2013-05-01 08:00:00</Time><ServCode>iphone_dictionary</ServCode></Header>"
                  "<Body><service>";
  for (int i = 0; i < kItems; ++i)
    s += "<item><itemId>" + itemField(i, 0) + "</itemId><dictionaryCode>" + itemField(i, 1) +
         "</dictionaryCode><itemCode>" + itemField(i, 2) + "</itemCode><itemValue>" + itemField(i, 3) +
         "</itemValue><parentItemId></parentItemId><sortorder>" + itemField(i, 5) + "</sortorder><isLeaf>1</isLeaf></item>";
  return s + "</service></Body></Root>";
}

void BM_StoreDictionarySet(benchmark::State& state) {
  kiv::LogUtil::setConsoleEcho(false);
  std::string path = databaseCopy();
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>(path));
  std::string text = reply();
  kiv::DictionaryBO bo;
  for (auto _ : state) {
    bool ok = bo.callBackHandler(kiv::SoapResult(text));
    if (!ok) state.SkipWithError("store failed");
  }
  kiv::Global::setDB(nullptr);
  state.SetItemsProcessed(state.iterations() * kItems);
}

// The storing half alone: the parsed items written as the business object
// writes them (delete every row, add each item, in one transaction).
void BM_StoreDictionaryItems(benchmark::State& state) {
  kiv::LogUtil::setConsoleEcho(false);
  std::string path = databaseCopy();
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>(path));
  auto parser = kiv::ResponseParser::parse<kiv::DictionaryParser>(reply());
  kiv::DictionaryDAO dao;
  for (auto _ : state) {
    dao.open();
    dao.beginTransaction();
    dao.deleteAll();
    for (const auto& item : parser->array) dao.add(*item);
    if (!dao.commit()) state.SkipWithError("store failed");
    dao.close();
  }
  kiv::Global::setDB(nullptr);
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_StoreDictionarySetBaseline(benchmark::State& state) {
  std::string path = databaseCopy();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "DELETE FROM KIV_CL_DIC_ITEM WHERE 1=1", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO KIV_CL_DIC_ITEM (itemId,dictionaryCode,itemCode,itemValue,parentId,sortorder,isLeaf,"
                       "internalCode) VALUES (?,?,?,?,?,?,?,?)",
                       -1, &stmt, nullptr);
    for (int i = 0; i < kItems; ++i) {
      for (int f = 0; f < 7; ++f) {
        std::string v = itemField(i, f);
        sqlite3_bind_text(stmt, f + 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      }
      sqlite3_bind_text(stmt, 8, "", 0, SQLITE_STATIC);
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kItems);
}

}  // namespace

BENCHMARK(BM_StoreDictionarySet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreDictionaryItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreDictionarySetBaseline)->Unit(benchmark::kMillisecond);
