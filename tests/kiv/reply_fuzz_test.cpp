// Malformed and truncated answers through the whole reply path (Base64,
// inflate, XML, fault detection, header parsing): never a crash, always one
// of the outcomes a receiver knows.
#include <gtest/gtest.h>

#include <random>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "KivSDK/core/ResponseParser.h"
#include "support/kiv_fixture.h"

namespace {

// Adds nothing to the fixture; the separate name groups the fuzz case in the test report.
class ReplyFuzzTest : public testsupport::KivTest {};

// Counts the results that reach the target. The handler captures this, so the object has to stay
// where it was built; the test holds it in one shared_ptr for the whole run.
struct Counter : kiv::SoapTarget {
  int calls = 0;
  Counter() {
    registerOperation("answer", [this](const kiv::SoapResult&) { ++calls; });
  }
};

// Inserts ret unescaped. That holds because callers pass Base64, whose alphabet has no markup
// characters.
std::string envelope(const std::string& ret) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
         "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><invokeServerResponse>"
         "<invokeServerReturn>" + ret + "</invokeServerReturn></invokeServerResponse></soapenv:Body></soapenv:Envelope>";
}

TEST_F(ReplyFuzzTest, MalformedAndTruncatedAnswersNeverCrash) {
  kiv::Global::setDebugLevel(2);
  kiv::LogUtil::setConsoleEcho(false);
  std::string reply =
      "<Root><Header><Time>t</Time><ServCode>c</ServCode><Fault><faultCode>1</faultCode></Fault></Header>"
      "<Body><service><item><a>中文</a><password>p</password></item></service></Body></Root>";
  // Compression comes first and Base64 second; the reading side undoes them in reverse.
  std::string good = envelope(kiv::codec::base64Encode(kiv::codec::deflate(reply)));
  std::string fault =
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
      "<faultcode>x</faultcode><faultstring>y</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>";
  // The fixed seed gives the same sequence on each run, so a failing pass can be repeated.
  std::mt19937 rng(20131);
  auto target = std::make_shared<Counter>();
  int texts = 0;
  for (int i = 0; i < 4000; ++i) {
    // The choice matters only to the first two damage kinds, since the others overwrite answer.
    // With i = 15 a fault is truncated, with i = 5 a good reply.
    std::string answer = (i % 3 == 0) ? fault : good;
    switch (i % 5) {
      case 0:  // truncated anywhere
        // The length runs from 0 to the full size, so an empty and an untouched answer both can
        // occur.
        answer = answer.substr(0, rng() % (answer.size() + 1));
        break;
      case 1:  // random byte flips
        // The bound is drawn again on each pass; at least one and at most eight bytes are written.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k) answer[rng() % answer.size()] = static_cast<char>(rng());
        break;
      case 2: {  // a damaged payload inside a good envelope
        std::string packed = kiv::codec::deflate(reply);
        packed = packed.substr(0, rng() % (packed.size() + 1));
        // The mask is 1 to 255, never 0, so the byte always changes. The empty check avoids a
        // modulo by zero.
        if (!packed.empty()) packed[rng() % packed.size()] ^= static_cast<char>(1 + rng() % 255);
        answer = envelope(kiv::codec::base64Encode(packed));
        break;
      }
      case 3:  // random bytes
        answer.assign(rng() % 200, '\0');
        for (auto& c : answer) c = static_cast<char>(rng());
        break;
      default: {  // a valid payload that is not a reply document, or deep nesting
        std::string body = (i % 2) ? std::string(5000, '<') : "<Root><Header>" + std::string(3000, 'x');
        answer = envelope(kiv::codec::base64Encode(kiv::codec::deflate(body)));
      }
    }
    auto request = kiv::SoapRequest::create(target, std::string("answer"), std::string("http://127.0.0.1/"),
                                            std::string(), std::string(), kiv::SoapRequest::ResultKind::Text);
    request->setReceivedData(answer);
    auto text = request->handerOutput();
    if (text) {
      ++texts;
      // Any text, even one that is no reply document, must give a parser; only an absent text
      // gives none.
      auto parser = kiv::ResponseParser::parse<kiv::ResponseParser>(text);
      ASSERT_TRUE(parser);
    }
  }
  // Guards against a run that proves nothing: some answers must have decoded to text and some must
  // have reached the target.
  EXPECT_GT(texts, 0);
  EXPECT_GT(target->calls, 0);
}

}  // namespace
