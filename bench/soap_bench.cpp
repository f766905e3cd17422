// The back-office call's own work beside the bare libraries doing the same:
// building a request (fill, deflate, Base64, envelope) against compress2 and
// OpenSSL's Base64 of the same document, and reading a reply (return text,
// Base64, inflate, parse) against inflate and xmlReadMemory of the same
// bytes. Each ratio benchmark times both (CPU time) in every iteration, so
// that both see the same machine, and reports ours over the bare one as
// "ratio".
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <time.h>

#include <string>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/log/LogUtil.h"

namespace {

// A request template with one placeholder per row and the map that fills it.
struct Request {
  std::string xml;
  kiv::Value::Map data;
};

// Adds rows until the template, not the filled document, reaches the given size, so it ends
// slightly above it. Row 3 is <field3>{{field3}}</field3> and its value "值 value 23757" (3 *
// 7919). The header's three placeholders get no entry in the map here.
Request makeRequest(size_t bytes) {
  Request r;
  r.xml = "<Root><Header><Time>{{Time}}</Time><ServCode>bench</ServCode><AuthCode>{{AuthCode}}</AuthCode>"
          "<Operator>{{Operator}}</Operator></Header><Body><service>";
  for (int i = 0; r.xml.size() < bytes; ++i) {
    std::string key = "field" + std::to_string(i);
    r.xml += "<" + key + ">{{" + key + "}}</" + key + ">";
    r.data[key] = kiv::Value("值 value " + std::to_string(i * 7919));
  }
  r.xml += "</service></Body></Root>";
  return r;
}

// Runs the real call once and undoes its Base64 and deflate, so that the bare side compresses the
// very text the call produces, header values included. It works on a copy of the map because
// handerXML writes into the one it is given.
std::string filledDocument(const Request& r) {
  kiv::Value::Map data = r.data;
  kiv::WsCaller caller(std::nullopt, std::nullopt);
  std::string encoded = caller.handerXML(r.xml, data);
  return *kiv::codec::inflate(kiv::codec::base64Decode(encoded));
}

// compress2, then OpenSSL's Base64 (one line, "=" padded).
std::string bareCompressAndEncode(const std::string& doc) {
  // On entry size is the room available, compressBound's worst case; compress2 sets it to the
  // length written. packed keeps its larger size, so only size tells where the data ends.
  uLongf size = compressBound(doc.size());
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(doc.data()), doc.size(),
            Z_DEFAULT_COMPRESSION);
  // Base64 writes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a closing NUL,
  // hence the 1: 10 bytes give 16 characters in a buffer of 17. The returned count leaves the NUL
  // out, and the resize cuts it off.
  std::string out((size + 2) / 3 * 4 + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(packed.data()),
                          static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  return out;
}

// This thread's CPU time: other builds on the machine do not stretch it.
double now() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_BuildRequest(benchmark::State& state) {
  kiv::LogUtil::setConsoleEcho(false);
  Request r = makeRequest(static_cast<size_t>(state.range(0)));
  kiv::WsCaller caller(std::nullopt, std::nullopt);
  // The caller's own map, as a screen hands it over; the call writes its
  // three header keys into it.
  kiv::Value::Map data = r.data;
  // The map is reused, so from the second round on the header keys are already there and are
  // written over.
  for (auto _ : state) {
    std::string envelope = caller.envelopeFor(caller.handerXML(r.xml, data));
    // Keeps the compiler from dropping work whose result nobody reads.
    benchmark::DoNotOptimize(envelope);
  }
  // Counts the requested size, not the exact length of the document; the baseline does the same,
  // so the two throughputs can be compared.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BuildRequestBaseline(benchmark::State& state) {
  // Filled outside the loop: the baseline measures compression and Base64 alone, while
  // BM_BuildRequest also pays for the filling and the envelope.
  std::string doc = filledDocument(makeRequest(static_cast<size_t>(state.range(0))));
  for (auto _ : state) {
    std::string text = bareCompressAndEncode(doc);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Stops at the first item that reaches the size, then closes the document, so the reply is
// slightly longer than asked. Item 2 has the name "名称 name 62" and the value 14.
std::string makeReply(size_t bytes) {
  std::string doc = "<Root><Header><Time>2013-05-01 08:00:00</Time><ServCode>bench</ServCode></Header><Body><service>";
  for (int i = 0; doc.size() < bytes; ++i)
    doc += "<item><itemId>" + std::to_string(i) + "</itemId><itemName>名称 name " + std::to_string(i * 31) +
           "</itemName><itemValue>" + std::to_string(i * 7) + "</itemValue></item>";
  doc += "</service></Body></Root>";
  return doc;
}

// The Base64 goes in without escaping because its alphabet has no character that is special in XML
// text.
std::string envelopeOf(const std::string& doc) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
         "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><invokeServerResponse>"
         "<invokeServerReturn>" + bareCompressAndEncode(doc) +
         "</invokeServerReturn></invokeServerResponse></soapenv:Body></soapenv:Envelope>";
}

void BM_ReadReply(benchmark::State& state) {
  std::string answer = envelopeOf(makeReply(static_cast<size_t>(state.range(0))));
  kiv::Global::setDebugLevel(1);
  // Serves only as the reader of replies: the loop hands it the answer through setReceivedData,
  // and nothing here sends it. One request is used for all the rounds.
  auto request = kiv::SoapRequest::create(nullptr, std::nullopt, std::string("http://127.0.0.1/"), std::string(),
                                          std::string(), kiv::SoapRequest::ResultKind::Text);
  for (auto _ : state) {
    // Handing over the answer is inside the timed part, so whatever that costs counts as ours.
    request->setReceivedData(answer);
    auto text = request->handerOutput();
    auto parser = kiv::ResponseParser::parse<kiv::ResponseParser>(text);
    benchmark::DoNotOptimize(parser);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadReplyBaseline(benchmark::State& state) {
  std::string doc = makeReply(static_cast<size_t>(state.range(0)));
  uLongf size = compressBound(doc.size());
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(doc.data()), doc.size(),
            Z_DEFAULT_COMPRESSION);
  // Done ahead of the loop. size still holds the compressed length and is what uncompress is given
  // below.
  packed.resize(size);
  for (auto _ : state) {
    // The inflated length is known here, so one buffer of the exact size is enough. Making it is
    // part of each round's time.
    std::string out(doc.size(), '\0');
    // Goes in as the room in out and comes back as the number of bytes inflated, which the parser
    // then reads.
    uLongf outSize = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, reinterpret_cast<const Bytef*>(packed.data()), size);
    xmlDocPtr parsed = xmlReadMemory(out.data(), static_cast<int>(outSize), nullptr, "UTF-8", 65);
    benchmark::DoNotOptimize(parsed);
    // Freed in each round; otherwise a tree per iteration would pile up, and with the 5 MiB reply
    // that grows quickly.
    xmlFreeDoc(parsed);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Ours and the bare libraries in turn, in the same iterations.
void BM_BuildRequestRatio(benchmark::State& state) {
  kiv::LogUtil::setConsoleEcho(false);
  Request r = makeRequest(static_cast<size_t>(state.range(0)));
  // The text the bare side works on is made from the same request, so both compress the same rows.
  std::string doc = filledDocument(r);
  kiv::WsCaller caller(std::nullopt, std::nullopt);
  kiv::Value::Map data = r.data;
  double ours = 0, bare = 0;
  for (auto _ : state) {
    double t0 = now();
    std::string envelope = caller.envelopeFor(caller.handerXML(r.xml, data));
    // One reading ends our part and begins the bare one. The two strings live until the end of the
    // round, so freeing them falls in neither part.
    double t1 = now();
    std::string text = bareCompressAndEncode(doc);
    double t2 = now();
    benchmark::DoNotOptimize(envelope);
    benchmark::DoNotOptimize(text);
    ours += t1 - t0;
    bare += t2 - t1;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours / n * 1e6;
  state.counters["bare_us"] = bare / n * 1e6;
  // Both sums cover the same rounds, so this equals the ratio of the two means above: 300 us
  // against 200 us gives 1.5.
  state.counters["ratio"] = ours / bare;
}

void BM_ReadReplyRatio(benchmark::State& state) {
  std::string doc = makeReply(static_cast<size_t>(state.range(0)));
  std::string answer = envelopeOf(doc);
  uLongf size = compressBound(doc.size());
  std::string packed(size, '\0');
  // The same call and level as in bareCompressAndEncode, so packed equals the bytes inside the
  // envelope's Base64, and both sides inflate the same data.
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(doc.data()), doc.size(),
            Z_DEFAULT_COMPRESSION);
  packed.resize(size);
  kiv::Global::setDebugLevel(1);
  auto request = kiv::SoapRequest::create(nullptr, std::nullopt, std::string("http://127.0.0.1/"), std::string(),
                                          std::string(), kiv::SoapRequest::ResultKind::Text);
  double ours = 0, bare = 0;
  for (auto _ : state) {
    double t0 = now();
    request->setReceivedData(answer);
    auto text = request->handerOutput();
    auto parser = kiv::ResponseParser::parse<kiv::ResponseParser>(text);
    benchmark::DoNotOptimize(parser);
    double t1 = now();
    std::string out(doc.size(), '\0');
    uLongf outSize = out.size();
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, reinterpret_cast<const Bytef*>(packed.data()), size);
    xmlDocPtr parsed = xmlReadMemory(out.data(), static_cast<int>(outSize), nullptr, "UTF-8", 65);
    benchmark::DoNotOptimize(parsed);
    xmlFreeDoc(parsed);
    double t2 = now();
    ours += t1 - t0;
    bare += t2 - t1;
  }
  double n = static_cast<double>(state.iterations());
  // Seconds to microseconds per round: 0.6 s over 2000 iterations gives 300.
  state.counters["ours_us"] = ours / n * 1e6;
  state.counters["bare_us"] = bare / n * 1e6;
  state.counters["ratio"] = ours / bare;
}

}  // namespace

// The arguments are the sizes in bytes that the benchmarks read as state.range(0): 4096 and 204800
// for requests, 204800 and 5242880 for replies. A benchmark and its baseline need the same list,
// or their results have no counterpart.
BENCHMARK(BM_BuildRequestRatio)->Arg(4 << 10)->Arg(200 << 10);
BENCHMARK(BM_ReadReplyRatio)->Arg(200 << 10)->Arg(5 << 20);
BENCHMARK(BM_BuildRequest)->Arg(4 << 10)->Arg(200 << 10);
BENCHMARK(BM_BuildRequestBaseline)->Arg(4 << 10)->Arg(200 << 10);
BENCHMARK(BM_ReadReply)->Arg(200 << 10)->Arg(5 << 20);
BENCHMARK(BM_ReadReplyBaseline)->Arg(200 << 10)->Arg(5 << 20);
