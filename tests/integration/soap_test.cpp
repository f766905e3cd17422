// The back-office call end to end, against the test back office on loopback.
#include <gtest/gtest.h>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/TemplateUtil.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/user/UserModel.h"
#include "support/backoffice_fixture.h"
#include "support/http_test_server.h"

using kiv::SoapResult;
using kiv::Value;
using testsupport::Json;

namespace {

// Sends requests through the caller class to a local back office and checks which outcomes arrive,
// how many and in what order. Each outcome is reduced to a short string such as
// "error:HttpConnection:-1005", so that a whole sequence can be compared in one line. The callback
// form is pumped on the main run loop until no more outcomes arrive; the blocking form returns its
// text directly. Service address, network kind, debug level and traffic counters are global, so
// tests set or reset them before the call that depends on them.
std::string describe(const SoapResult& r) {
  if (kiv::isNothing(r)) return "nothing";
  if (auto t = kiv::replyText(r)) return "text:" + *t;
  if (auto f = kiv::faultOf(r)) return "fault:" + f->faultCode;
  // Reached only when the outcome is neither nothing, text nor a fault, so it has to be an error;
  // the pointer is used on that ground. A further kind of outcome would need its own branch above.
  auto e = kiv::errorOf(r);
  return "error:" + e->domain + ":" + std::to_string(e->code);
}

// Keeps every outcome in order of arrival. The operation name registered here must match the one
// call() passes, and the handler holds this object's address, so the object must stay where it was
// built.
struct Receiver : kiv::SoapTarget {
  std::vector<SoapResult> got;
  Receiver() {
    registerOperation("answer", [this](const SoapResult& r) { got.push_back(r); });
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& r : got) {
      std::string d = describe(r);
      // Reply text is cut down to its kind, since its content varies; errors and faults keep their
      // codes. Searching from position 0 only makes this a prefix test.
      out.push_back(d.rfind("text:", 0) == 0 ? "text" : d);
    }
    return out;
  }
};

class SoapIntegrationTest : public testsupport::BackOfficeTest {
 protected:
  // Sends one request and pumps the loop until the answers stop.
  std::shared_ptr<Receiver> call(const std::string& code, Value::Map data = {}, bool* returnedEarly = nullptr) {
    auto r = std::make_shared<Receiver>();
    auto request = kiv::WsCaller::service()->invokeServer(r, "answer", code, data);
    // Looked at before the loop is pumped, so it is true only if an outcome came during
    // invokeServer itself.
    if (returnedEarly) *returnedEarly = !r->got.empty();
    size_t expected = 0;
    phone::RunLoop::main().runUntil([&] { return !r->got.empty(); }, 30);
    // A fault or an unreadable answer is followed by a second, empty call.
    do {
      // Stops after the first slice in which nothing new arrives. With one fault in, the count is
      // 1; if the empty call follows, it is 2 and another slice runs; still 2, and the loop ends.
      expected = r->got.size();
      phone::RunLoop::main().runFor(0.05);
    } while (r->got.size() != expected);
    return r;
  }

  // The extra text is pasted into the JSON as it is, so it has to start with its own comma: the
  // http_error row gives a third member, "body": "reply". The ASSERT leaves only this helper, not
  // the test that called it.
  void misbehave(const std::string& code, const std::string& mode, const std::string& extra = "") {
    ASSERT_TRUE(server->control("{\"code\": \"" + code + "\", \"mode\": \"" + mode + "\"" + extra + "}"));
  }

};

TEST_F(SoapIntegrationTest, AnOrdinaryAnswerDeliversTheReplyDocumentOnce) {
  auto r = call("iphone_dictionary", {{"lastUpdateTime", Value("")}, {"clientType", Value("IPHONE")}});
  // Exactly one outcome: an ordinary answer is not followed by the empty call that ends a fault.
  ASSERT_EQ(r->kinds(), std::vector<std::string>{"text"});
  EXPECT_NE(kiv::replyText(r->got[0])->find("<ServCode>iphone_dictionary</ServCode>"), std::string::npos);
}

TEST_F(SoapIntegrationTest, OutcomeTable) {
  struct Case {
    std::string mode;
    std::string extra;
    std::vector<std::string> expected;
  };
  // The expected lists are compared whole, so order and count matter. An unreadable answer or a
  // fault gives its outcome and then nothing; a dropped connection gives one error; a refused
  // login gives two errors. An HTTP error status with a normal reply body still delivers the text.
  const Case cases[] = {
      {"nonxml", "", {"error:libxml2:1", "nothing"}},
      {"empty", "", {"error:libxml2:1", "nothing"}},
      {"fault", "", {"fault:ns1:Server.userException", "nothing"}},
      {"fault_noprefix", "", {"fault:ns1:Server.userException", "nothing"}},
      {"bad_payload", "", {"text"}},
      {"http_error", ", \"body\": \"reply\"", {"text"}},
      {"pretty", "", {"text"}},
      {"prefix", "", {"text"}},
      {"huge", "", {"error:libxml2:1", "nothing"}},
      {"bomb", "", {"text"}},
      {"auth", "", {"error:SoapRequest:403", "error:HttpConnection:-1012"}},
      {"close", "", {"error:HttpConnection:-1005"}},
  };
  for (const auto& c : cases) {
    // Each row starts from a reset server, so the mode of the row before does not carry over.
    server->reset();
    misbehave("iphone_dictionary", c.mode, c.extra);
    auto r = call("iphone_dictionary", {{"lastUpdateTime", Value("")}});
    EXPECT_EQ(r->kinds(), c.expected) << c.mode;
    // kinds() hides the content, so the empty text these two modes deliver is checked here; the
    // modes in the next check must deliver a real document.
    if (c.mode == "bad_payload" || c.mode == "bomb") {
      EXPECT_EQ(*kiv::replyText(r->got[0]), "") << c.mode;
    }
    if (c.mode == "pretty" || c.mode == "prefix" || c.mode == "http_error") {
      EXPECT_NE(kiv::replyText(r->got[0])->find("<Root>"), std::string::npos) << c.mode;
    }
  }
}

TEST_F(SoapIntegrationTest, FailuresBeforeSendingArriveDuringTheCall) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string expected;
  };
  const Case cases[] = {
      {"no network", [] { phone::setNetworkKindOverride(phone::NetworkKind::None); }, "error:Varnel:400"},
      {"unknown host", [] { kiv::Global::setServiceIP(std::string("http://no-such-host.invalid:1")); },
       "error:Varnel:410"},
      {"no connection", [] { kiv::Global::setServiceIP(std::string("ftp://127.0.0.1:1")); },
       "error:SoapRequest:404"},
  };
  for (const auto& c : cases) {
    // Undoes what the row before arranged. Without it the no-network override would still hold in
    // the second row, which would then report 400 in place of 410.
    kiv::Global::setServiceIP(server->address());
    phone::setNetworkKindOverride(phone::NetworkKind::WiFi);
    c.arrange();
    bool early = false;
    auto r = call("iphone_dictionary", {}, &early);
    EXPECT_TRUE(early) << c.name;
    // One error and no empty call after it, unlike the failures that come from a received answer.
    EXPECT_EQ(r->kinds(), std::vector<std::string>{c.expected}) << c.name;
  }
}

TEST_F(SoapIntegrationTest, AClosedPortIsTheConnectionsOwnFailure) {
  // The address is well formed, so the checks before sending pass and the failure comes from the
  // connection, under its own domain and code.
  kiv::Global::setServiceIP(std::string("http://127.0.0.1:1"));
  auto r = call("iphone_dictionary");
  EXPECT_EQ(r->kinds(), std::vector<std::string>{"error:HttpConnection:-1004"});
}

TEST_F(SoapIntegrationTest, TheExactEnvelopeAndHeadersArePosted) {
  // The key has to be the one the back office checks with, or authOk at the end would be false.
  kiv::Global::setAuthorKey(std::string(testsupport::BackOffice::kKey));
  auto r = call("iphone_dictionary", {{"lastUpdateTime", Value("2013-05-01 00:00:00")}, {"clientType", Value("IPHONE")}});
  Json req = lastRequest();
  EXPECT_EQ(req["method"].string, "POST");
  EXPECT_EQ(req["path"].string, testsupport::BackOffice::kPath);
  std::map<std::string, std::string> headers;
  for (const auto& h : req["headers"].array) {
    std::string name = h[0].string;
    // Header names are case-insensitive in HTTP, so they are lowered before the lookup. The cast
    // to unsigned char matters because tolower is undefined for negative values.
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    headers[name] = h[1].string;
  }
  EXPECT_EQ(headers["content-type"], "text/xml; charset=utf-8");
  // Presence is checked first: indexing the map with a missing name would add an empty string, and
  // the comparison below would pass for a header never sent.
  ASSERT_TRUE(headers.count("soapaction"));
  EXPECT_EQ(headers["soapaction"], "");
  EXPECT_FALSE(headers.count("expect"));
  std::string parameter = req["parameter"].string;
  // The envelope is rebuilt from the parameter the back office received and must equal the posted
  // body byte for byte.
  EXPECT_EQ(req["body"].string, kiv::WsCaller(std::nullopt, std::nullopt).envelopeFor(parameter));
  std::string doc = req["document"].string;
  EXPECT_NE(doc.find("<lastUpdateTime>2013-05-01 00:00:00</lastUpdateTime><clientType>IPHONE</clientType>"),
            std::string::npos)
      << doc;
  EXPECT_TRUE(req["authOk"].boolean);
}

TEST_F(SoapIntegrationTest, ATypedPlaceholderReachesTheBackOfficeAsTyped) {
  kiv::Global::setDebugLevel(2);
  auto r = call("iphone_feedback", {{"feedbackDesc", Value("a {{userId}} & <b>")}, {"userId", Value("u1")}});
  std::string doc = lastRequest()["document"].string;
  // The typed {{userId}} looks like a template placeholder and a value for that key is supplied,
  // yet it must arrive as typed and not as u1. The ampersand and the angle brackets are escaped.
  EXPECT_NE(doc.find("<feedbackDesc>a {{userId}} &amp; &lt;b&gt;</feedbackDesc>"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<userId>u1</userId>"), std::string::npos) << doc;
}

// A value with control characters or bytes that are not UTF-8 still makes
// a document the back office can read.
TEST_F(SoapIntegrationTest, AValueXmlCannotCarryIsCleanedAndTheRequestIsAnswered) {
  auto r = call("iphone_feedback", {{"feedbackDesc", Value("bell\x07 esc\x1b" " tab\t bad\xff end")},
                                    {"feedbackType", Value("1")}});
  ASSERT_EQ(r->kinds(), std::vector<std::string>{"text"});
  Json req = lastRequest();
  EXPECT_TRUE(req["error"].string.empty()) << req["error"].string;
  // The bytes 07 and 1b are dropped, the tab stays because XML allows it, and the byte ff, which
  // is not valid UTF-8, becomes the replacement character U+FFFD.
  EXPECT_NE(req["document"].string.find("<feedbackDesc>bell esc tab\t bad\uFFFD end</feedbackDesc>"),
            std::string::npos)
      << req["document"].string;
}

TEST_F(SoapIntegrationTest, TrafficIsCountedBothWays) {
  // The counters are global, so they are cleared just before the one call that is measured.
  kiv::Global::resetTraffic();
  auto r = call("iphone_dictionary");
  Json req = lastRequest();
  // Sent traffic is the size of the body alone, without headers. For received traffic only a lower
  // bound is checked here.
  EXPECT_EQ(kiv::Global::upTrafficdata(), static_cast<long long>(req["body"].string.size()));
  EXPECT_GT(kiv::Global::downTrafficdata(), 200);
}

TEST_F(SoapIntegrationTest, PasswordsAreMaskedInBothDebugEntries) {
  kiv::Global::setDebugLevel(2);
  auto r = call("iphone_login", {{"loginName", Value("zhang3")}, {"password", Value("s3cret-pw")}});
  std::string log = logText();
  // Both entries must be in the log first; on an empty log the check that the password is absent
  // would prove nothing.
  EXPECT_NE(log.find("※send xml※"), std::string::npos);
  EXPECT_NE(log.find("※return xml※"), std::string::npos);
  EXPECT_EQ(log.find("s3cret-pw"), std::string::npos) << log;
  EXPECT_NE(lastRequest()["document"].string.find("s3cret-pw"), std::string::npos);  // sent, not logged
}

TEST_F(SoapIntegrationTest, TheBlockingFormGivesTheTextOrNothing) {
  Value::Map data;
  auto text = kiv::WsCaller::service()->sendSynchronousWithCode("iphone_dictionary", data);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("<Root>"), std::string::npos);
  // The caller's own map is filled in: after the call it also holds the header values, and the
  // calls below send it again.
  EXPECT_TRUE(data.count("Time") && data.count("AuthCode") && data.count("Operator"));
  // A fault and an unreadable answer look the same to the caller here: no text and no reason.
  for (const char* mode : {"fault", "nonxml"}) {
    server->reset();
    misbehave("iphone_dictionary", mode);
    EXPECT_FALSE(kiv::WsCaller::service()->sendSynchronousWithCode("iphone_dictionary", data).has_value()) << mode;
  }
  kiv::Global::setServiceIP(std::string("http://127.0.0.1:1"));
  EXPECT_FALSE(kiv::WsCaller::service()->sendSynchronousWithCode("iphone_dictionary", data).has_value());
}

// The blocking form reports a failed network check and goes ahead all the
// same; the whole answer counts as received traffic.
TEST_F(SoapIntegrationTest, TheBlockingFormSendsAfterAFailedNetworkCheckAndCountsTheWholeAnswer) {
  const std::string reply = "<Root><Header><Time>t</Time><ServCode>iphone_dictionary</ServCode></Header>"
                            "<Body><service/></Body></Root>";
  // Built by hand the way the client unpacks it, deflated and then base64 encoded inside the
  // return element, so the exact size of the answer is known.
  const std::string answer =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope "
      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><invokeServerResponse>"
      "<invokeServerReturn>" +
      kiv::codec::base64Encode(kiv::codec::deflate(reply)) +
      "</invokeServerReturn></invokeServerResponse></soapenv:Body></soapenv:Envelope>";
  testsupport::HttpTestServer local;
  local.enqueue(testsupport::HttpTestReply::text(200, answer));
  kiv::Global::setServiceIP("http://" + local.address());
  // With this same override the callback form stops at error 400 without sending.
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  kiv::Global::resetTraffic();
  Value::Map data{{"lastUpdateTime", Value("")}, {"clientType", Value("IPHONE")}};
  auto text = kiv::WsCaller::service()->sendSynchronousWithCode("iphone_dictionary", data);
  // Proves the request went out despite the failed check, and guards the index into the request
  // list below.
  ASSERT_EQ(local.requests().size(), 1u);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, reply);
  EXPECT_EQ(kiv::Global::upTrafficdata(), static_cast<long long>(local.requests()[0].body.size()));
  // Counts the answer as it came over the wire, envelope and encoded payload, not the shorter or
  // longer text unpacked from it.
  EXPECT_EQ(kiv::Global::downTrafficdata(), static_cast<long long>(answer.size()));
}

// The caller may let go of its target once the request is sent: the
// request holds it until the outcome has been delivered, and no longer.
TEST_F(SoapIntegrationTest, ARequestKeepsItsTargetAliveUntilTheOutcome) {
  struct Counter : kiv::SoapTarget {
    int* calls;
    explicit Counter(int* c) : calls(c) {
      registerOperation("answer", [this](const SoapResult& r) {
        // Only a reply with text counts, so a fault or error would leave the count at 0 and fail
        // the test.
        if (kiv::replyText(r)) ++*calls;
      });
    }
  };
  int calls = 0;
  auto target = std::make_shared<Counter>(&calls);
  // Watches the target without keeping it alive, so it can show when the last owner lets go.
  std::weak_ptr<Counter> watch = target;
  Value::Map data;
  auto request = kiv::WsCaller::service()->invokeServer(target, "answer", "iphone_dictionary", data);
  ASSERT_TRUE(request);
  // Both the request handle and the target are dropped here, so whatever keeps the target alive
  // after this is inside the pending call.
  request.reset();
  target.reset();
  EXPECT_FALSE(watch.expired());
  phone::RunLoop::main().runUntil([&] { return calls > 0; }, 30);
  EXPECT_EQ(calls, 1);
  // Gives the finished request one more turn of the loop to release its target before the check.
  phone::RunLoop::main().runFor(0.05);
  EXPECT_TRUE(watch.expired());
}

TEST_F(SoapIntegrationTest, TheInterfaceSetStoresAServedTemplate) {
  kiv::InterfaceBO bo;
  // The stored template is removed first, so the one found after the upgrade can only have come
  // from the back office.
  ASSERT_TRUE(bo.deleteData("iphone_feedback"));
  ASSERT_FALSE(bo.getData("iphone_feedback"));
  EXPECT_TRUE(bo.upgrade(nullptr, nullptr));
  // The cast gives null both for a missing entry and for one of another type; the next check
  // covers the two.
  auto m = std::dynamic_pointer_cast<kiv::InterfaceModel>(bo.getData("iphone_feedback"));
  ASSERT_TRUE(m);
  EXPECT_NE(m->parameterTmp.value_or("").find("<ServCode>iphone_feedback</ServCode>"), std::string::npos);

  misbehave("iphone_interfaceItem", "reply_fault");
  EXPECT_FALSE(bo.upgrade(nullptr, nullptr));  // a header fault is a failed set
}

}  // namespace
