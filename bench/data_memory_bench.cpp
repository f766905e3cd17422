// The peak resident size of a process storing a dictionary reply of about
// 60 MiB (inflated; its Base64 body and its inflated text under the reply
// caps of 32 and 64 MiB), each way in a fresh process of its own (this
// program run again with KIV_DATA_MEMORY_CHILD set), its peak read from the
// child's resource usage:
//  - set: the business object's reply handling, as a reply is delivered;
//  - document: the reply read as one document and its items stored, the way
//    the sets stored replies before they read them as a stream;
//  - bare: inflate, a streaming libxml2 read and one prepared INSERT.
// Reported: the peaks in MB, the inflated reply's size, and
// set_peak_over_reply_ratio (the target is under 4) and
// set_peak_over_bare_ratio.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/DictionaryModel.h"
#include "KivSDK/data/ReferenceSet.h"
#include "KivSDK/log/LogUtil.h"

namespace {

constexpr size_t kReplyBytes = size_t(60) << 20;
constexpr const char* kChildVariable = "KIV_DATA_MEMORY_CHILD";

std::string databaseCopy() {
  std::string dir = (std::filesystem::temp_directory_path() / "kivbench.XXXXXX").string();
  mkdtemp(dir.data());
  std::string path = dir + "/LORVANE_KIV.sqlite";
  std::filesystem::copy_file(std::string(KIV_TEST_RESOURCES_DIR) + "/LORVANE_KIV.sqlite", path);
  return path;
}

// The compressed reply, written item by item through deflate so that the
// text is never held whole before the store; `items` and `size` tell what it
// holds.
std::string compressedReply(size_t& items, size_t& size) {
  z_stream zs{};
  deflateInit(&zs, Z_DEFAULT_COMPRESSION);
  std::string out;
  std::string chunk;
  size = 0;
  items = 0;
  auto feed = [&](bool finish) {
    zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
    zs.avail_in = uInt(chunk.size());
    size += chunk.size();
    do {
      char buffer[1 << 16];
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof buffer;
      deflate(&zs, finish ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
    chunk.clear();
  };
  chunk = "<Root><Header><Time>2013-05-01 08:00:00</Time><ServCode>iphone_dictionary</ServCode></Header><Body><service>";
  const std::string tail = "</service></Body></Root>";
  while (size + chunk.size() + 200 + tail.size() < kReplyBytes) {
    size_t i = items++;
    chunk += "<item><itemId>" + std::to_string(100000 + i) + "</itemId><dictionaryCode>d" + std::to_string(i % 50) +
             "</dictionaryCode><itemCode>" + std::to_string(i) + "</itemCode><itemValue>名称" + std::to_string(i) +
             "</itemValue><sortorder>" + std::to_string(i % 100) + "</sortorder><isLeaf>1</isLeaf></item>";
    if (chunk.size() > (1 << 16)) feed(false);
  }
  chunk += tail;
  feed(true);
  deflateEnd(&zs);
  return out;
}

bool bareStore(const std::string& text) {
  sqlite3* db = nullptr;
  if (sqlite3_open(kiv::Global::DB()->path().c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "DELETE FROM KIV_CL_DIC_ITEM WHERE 1=1", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO KIV_CL_DIC_ITEM (itemId,dictionaryCode,itemCode,itemValue,parentId,sortorder,isLeaf,"
                     "internalCode) VALUES (?,?,?,?,'',?,?,'')",
                     -1, &stmt, nullptr);
  static const char* const kLeaves[] = {"itemId", "dictionaryCode", "itemCode", "itemValue", "sortorder", "isLeaf"};
  xmlTextReaderPtr r = xmlReaderForMemory(text.data(), int(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
  int column = 0;
  while (xmlTextReaderRead(r) == 1) {
    int type = xmlTextReaderNodeType(r);
    if (type == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(r) == 4) {
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r));
      column = 0;
      for (int i = 0; i < 6; ++i)
        if (std::strcmp(name, kLeaves[i]) == 0) column = i + 1;
    } else if (type == XML_READER_TYPE_TEXT && column) {
      sqlite3_bind_text(stmt, column, reinterpret_cast<const char*>(xmlTextReaderConstValue(r)), -1, SQLITE_TRANSIENT);
    } else if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r) == 3) {
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
  }
  xmlFreeTextReader(r);
  sqlite3_finalize(stmt);
  bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// In the child: stores the reply one way; the exit status tells success.
int runChild(const std::string& way) {
  kiv::LogUtil::setConsoleEcho(false);
  kiv::Global::setDB(std::make_shared<kiv::SqlDataManager>(databaseCopy()));
  size_t items = 0, size = 0;
  std::string compressed = compressedReply(items, size);
  // As the reply arrives: the inflated text, the compressed bytes gone.
  auto text = kiv::codec::inflate(compressed, size_t(64) << 20);
  std::string().swap(compressed);
  if (!text) return 3;
  bool ok = false;
  if (way == "set") {
    kiv::DictionaryBO bo;
    ok = bo.callBackHandler(kiv::SoapResult(std::move(*text)));
  } else if (way == "document") {
    auto parser = kiv::ResponseParser::parse<kiv::DictionaryParser>(*text);
    kiv::DictionaryDAO dao;
    ok = parser->isAnsweredReply() && kiv::replaceTable(dao, parser->array);
  } else if (way == "bare") {
    ok = bareStore(*text);
  }
  std::filesystem::remove_all(std::filesystem::path(kiv::Global::DB()->path()).parent_path());
  return ok ? 0 : 1;
}

// Runs this program again for one way; its peak resident size in MB, or a
// negative number when it failed.
double peakOf(const std::string& way) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv(kChildVariable, way.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl("/proc/self/exe", "kiv_bench", "--benchmark_filter=BM_DataMemoryChild", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(usage.ru_maxrss) / 1024.0;
}

// The child's own work (a no-op in an ordinary run).
void BM_DataMemoryChild(benchmark::State& state) {
  if (const char* way = std::getenv(kChildVariable)) std::_Exit(runChild(way));
  for (auto _ : state) {
  }
  state.SetLabel("the helper process of BM_StoreDictionaryPeakMemory");
}
BENCHMARK(BM_DataMemoryChild)->Iterations(1);

void BM_StoreDictionaryPeakMemory(benchmark::State& state) {
  size_t items = 0, size = 0;
  std::string compressed = compressedReply(items, size);
  double set = 0, document = 0, bare = 0;
  for (auto _ : state) {
    set = peakOf("set");
    document = peakOf("document");
    bare = peakOf("bare");
  }
  if (set < 0 || document < 0 || bare < 0) state.SkipWithError("a child failed");
  double replyMB = double(size) / (1 << 20);
  state.counters["items"] = double(items);
  state.counters["reply_MiB"] = replyMB;
  state.counters["compressed_MiB"] = double(compressed.size()) / (1 << 20);
  state.counters["set_peak_MiB"] = set;
  state.counters["document_peak_MiB"] = document;
  state.counters["bare_peak_MiB"] = bare;
  state.counters["set_peak_over_reply_ratio"] = set / replyMB;
  state.counters["set_peak_over_bare_ratio"] = bare > 0 ? set / bare : 0;
}
BENCHMARK(BM_StoreDictionaryPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
