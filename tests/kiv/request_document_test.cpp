/*
 * Checks the way of a request out and of an answer back. A map of values fills an XML template,
 * which is deflated, Base64 encoded and put in a SOAP envelope; an answer is parsed, searched for
 * a fault, decoded, inflated and read by a ResponseParser. The cases compare mostly against exact
 * strings, so a change in escaping or layout shows here. Author key, user, debug level and service
 * address live in the process-wide kiv::Global: cases that set them use the KivTest fixture or
 * call reset before and after.
 */
#include <gtest/gtest.h>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "KivSDK/Utility/TemplateUtil.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/ResponseParser.h"
#include "KivSDK/Utility/Soap/SoapReachability.h"
#include "KivSDK/core/WsCaller.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/user/UserModel.h"
#include "support/kiv_fixture.h"

using kiv::Value;
using kiv::TemplateUtil;

namespace {

// Each row fills one template. A plain placeholder takes text and escapes it; one with # builds
// elements named after the key, one per list entry, so items with a and b& gives two items
// elements. The two kinds do not stand in for each other: a mismatch leaves nothing. Inserted
// values are not scanned again, which is why braces typed by a user survive.
TEST(TemplateTest, FillingCases) {
  // One table row; name appears only in the failure message, so it should say which rule broke.
  struct Case {
    const char* name;
    Value::Map data;
    std::string xml;
    std::string expected;
  };
  // In the three-brace row the name starts after the first two braces and ends at the first
  // closing pair, so {x is looked up and one brace remains: 2}. The control character row passes
  // length 14 because the text holds a NUL that would otherwise end it. In the UTF-8 row the
  // overlong C0 AF gives two replacement characters and the surrogate ED A0 80 three, one per
  // byte, while the cut sequence E4 B8 gives a single one; U+FFFE is valid UTF-8 but not allowed
  // in XML and is dropped.
  const Case cases[] = {
      {"missing key empties its element", {}, "<a>{{x}}</a>", "<a></a>"},
      {"text is escaped", {{"x", Value("a&b<c>\"'")}}, "<a>{{x}}</a>", "<a>a&amp;b&lt;c&gt;&quot;&apos;</a>"},
      {"every occurrence", {{"x", Value("1")}}, "{{x}}-{{x}}", "1-1"},
      {"typed placeholder stays as typed", {{"note", Value("see {{x}} and {{#y}}")}, {"x", Value("X")}},
       "<n>{{note}}</n><x>{{x}}</x>", "<n>see {{x}} and {{#y}}</n><x>X</x>"},
      {"list under a simple placeholder fills nothing", {{"items", Value(Value::List{Value("a")})}}, "<i>{{items}}</i>",
       "<i></i>"},
      {"text under an element placeholder fills nothing", {{"x", Value("t")}}, "<i>{{#x}}</i>", "<i></i>"},
      {"list of texts", {{"items", Value(Value::List{Value("a"), Value("b&")})}}, "<l>{{#items}}</l>",
       "<l><items>a</items><items>b&amp;</items></l>"},
      {"list of one map", {{"row", Value(Value::List{Value(Value::Map{{"code", Value("7")}})})}}, "{{#row}}",
       "<row><code>7</code></row>"},
      {"empty list", {{"row", Value(Value::List{})}}, "<l>{{#row}}</l>", "<l></l>"},
      {"map with nested members", {{"m", Value(Value::Map{{"a", Value("1")}, {"b", Value(Value::List{Value("x")})}})}},
       "{{#m}}", "<m><a>1</a><b>x</b></m>"},
      {"empty map", {{"m", Value(Value::Map{})}}, "{{#m}}", "<m></m>"},
      {"braces across a line break stay", {}, "<a>{{x\n}}</a>", "<a>{{x\n}}</a>"},
      {"unclosed braces stay", {}, "<a>{{x</a>", "<a>{{x</a>"},
      {"an empty name is looked up as such", {{"", Value("e")}}, "<a>{{}}</a><b>{{#}}</b>", "<a>e</a><b></b>"},
      {"a third brace belongs to the name", {{"x", Value("1")}, {"{x", Value("2")}}, "{{{x}}}", "2}"},
      // What XML 1.0 cannot carry: forbidden controls go, tab, LF, CR stay.
      {"control characters are dropped", {{"x", Value(std::string("a\x07" "b\x1b" "c\x00" "d\te\nf\rg\x7f", 14))}},
       "<a>{{x}}</a>", "<a>abcd\te\nf\rg\x7f</a>"},
      {"invalid UTF-8 becomes U+FFFD",
       {{"x", Value("\xff|\xC0\xAF|\xED\xA0\x80|\xE4\xB8|\xF0\x9F\x98\x80\xE4\xB8\xAD|\xEF\xBF\xBE|\xE4\xB8")}},
       "<a>{{x}}</a>",
       "<a>\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD|\U0001F600\u4E2D||\uFFFD</a>"},
      {"list and map values alike", {{"l", Value(Value::List{Value("a\x01"), Value(Value::Map{{"m", Value("\xfe\x1f")}})})}},
       "{{#l}}", "<l>a</l><l><m>\uFFFD</m></l>"},
  };
  for (const auto& c : cases) EXPECT_EQ(TemplateUtil::xmlReplaceWithData(c.data, c.xml), c.expected) << c.name;
}

// A long template (many placeholders, a large map) fills exactly as its
// pieces do one by one: values escaped and sanitised, missing ones removed,
// repeated names, both kinds of placeholder under one name, typed braces kept.
TEST(TemplateTest, ALongTemplateFillsAsItsPiecesDo) {
  Value::Map data;
  std::vector<std::string> pieces;
  // Six kinds of value take turns, a hundred keys each. The default branch stores its value under
  // a name no placeholder uses, so f5, f11 and so on are missing from the map just like f3.
  for (int i = 0; i < 600; ++i) {
    std::string k = "f" + std::to_string(i);
    switch (i % 6) {
      case 0: data[k] = Value("v" + std::to_string(i) + " <&> \xff{{f1}}"); break;
      case 1: data[k] = Value(Value::List{Value("a\x01"), Value(Value::Map{{"m", Value("b")}})}); break;
      case 2: data[k] = Value(Value::Map{{"x", Value("1")}, {"y", Value(Value::List{})}}); break;
      case 3: break;  // no value: removed
      case 4: data[k] = Value(std::string("\xe4\xb8\xad\x00z", 5)); break;
      default: data["unused" + std::to_string(i)] = Value("u");
    }
    // Both placeholder kinds are used under one key, so at most one of them can produce output in
    // each element.
    pieces.push_back("<e" + std::to_string(i) + ">{{" + k + "}}|{{#" + k + "}}</e>");
    if (i % 50 == 0) pieces.push_back("{{f0}}{{ broken\n}} ");
  }
  // The open braces have to come last. In the middle of the joined text they would pair with the
  // closing braces of a later piece, and the whole would no longer equal the sum of its pieces.
  pieces.push_back("{{f0}}tail{{");
  std::string whole, expected;
  for (const auto& p : pieces) {
    whole += p;
    expected += TemplateUtil::xmlReplaceWithData(data, p);
  }
  // The last piece's unclosed braces are the template's end either way.
  EXPECT_EQ(TemplateUtil::xmlReplaceWithData(data, whole), expected);
  // The comparison above would also pass if both sides were wrong in the same way, so three pieces
  // are pinned to literal results: text with typed braces, a list holding a text and a map, and a
  // missing value.
  EXPECT_NE(expected.find("<e0>v0 &lt;&amp;&gt; \uFFFD{{f1}}|</e>"), std::string::npos);
  EXPECT_NE(expected.find("<e1>|<f1>a</f1><f1><m>b</m></f1></e>"), std::string::npos);
  EXPECT_NE(expected.find("<e3>|</e>"), std::string::npos);
}

// The one, two and three byte inputs cover the three Base64 padding lengths, and the zero bytes
// show that data is not cut at a NUL.
TEST(CodecTest, RoundTripsAndLenientDecoding) {
  for (std::string s : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                        std::string("<Root>中文</Root>"), std::string(1000, '\0')}) {
    EXPECT_EQ(kiv::codec::base64Decode(kiv::codec::base64Encode(s)), s);
    // Empty input deflates to an empty string, so there is no stream to inflate back.
    if (!s.empty()) {
      // The fallback x equals none of the inputs, so a failed inflate cannot pass for a round
      // trip.
      EXPECT_EQ(kiv::codec::inflate(kiv::codec::deflate(s)).value_or("x"), s);
    }
  }
  EXPECT_EQ(kiv::codec::base64Encode("abcd"), "YWJjZA==");
  EXPECT_EQ(kiv::codec::base64Decode("YWJj\r\nZA==garbage"), "abcd");  // breaks skipped, ends at "="
  EXPECT_EQ(kiv::codec::deflate(""), "");
  // The text is 100000 bytes long, so a cap of 99999 is one byte too small. Both the cut stream
  // and the cap yield no value at all instead of a partial text.
  std::string packed = kiv::codec::deflate(std::string(100000, 'x'));
  EXPECT_FALSE(kiv::codec::inflate(packed.substr(0, packed.size() - 3)).has_value());  // truncated
  EXPECT_FALSE(kiv::codec::inflate(packed, 99999).has_value());                         // past the cap
  EXPECT_FALSE(kiv::codec::inflate("not zlib").has_value());
  // The digest is 32 lower-case hex digits; the AuthCode check further down builds on the same
  // function.
  EXPECT_EQ(kiv::strToMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ResponseParserTest, HeaderFieldsFaultAndBody) {
  // Records what the body hook receives. The hook also runs when the document has no body, so an
  // override has to test node for null before reading it.
  struct BodyName : kiv::ResponseParser {
    std::optional<std::string> body;
    bool called = false;
    void parserBodyNode(xmlNodePtr node) override {
      called = true;
      if (node) body = kiv::xml::textOf(node);
    }
  };
  // An empty text still gives a parser, unlike an absent one, which gives null. Its fault object
  // exists with faultCode set to an empty string, and the fallback x tells that apart from an
  // unset field.
  auto empty = kiv::ResponseParser::parse<BodyName>(std::string());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->called);
  EXPECT_FALSE(empty->body.has_value());
  EXPECT_FALSE(empty->time().has_value());
  EXPECT_EQ(empty->fault()->faultCode.value_or("x"), "");
  EXPECT_FALSE(kiv::ResponseParser::parse<BodyName>(std::nullopt));

  // Repeated fields overwrite one another in document order: Time goes through 1 and 2 and ends as
  // 3 from the second Header. An element that never occurs, here faultDesc, leaves its field
  // unset.
  auto p = kiv::ResponseParser::parse<BodyName>(
      "<Root><Header><Time>1</Time><Time>2</Time></Header><Header><Time>3</Time><ServCode>c</ServCode>"
      "<Fault><faultCode>E1</faultCode></Fault></Header><Body><service>payload</service></Body></Root>");
  EXPECT_EQ(p->time().value_or(""), "3");
  EXPECT_EQ(p->servCode().value_or(""), "c");
  EXPECT_EQ(p->fault()->faultCode.value_or(""), "E1");
  EXPECT_FALSE(p->fault()->faultDesc.has_value());
  EXPECT_TRUE(p->hasHeaderFault());
  EXPECT_EQ(p->body.value_or(""), "payload");

  // A default namespace on Root applies to its children too, and the header fields are then not
  // recognised.
  auto ns = kiv::ResponseParser::parse<BodyName>("<Root xmlns=\"urn:x\"><Header><Time>1</Time></Header></Root>");
  EXPECT_FALSE(ns->time().has_value());
}

// The second answer has another prefix, other element names, whitespace between elements and a
// line break after ten Base64 characters. So the return text is found by its place in the SOAP
// body, and the decoder has to skip the break.
TEST(SoapAnswerTest, TheReturnTextIsFoundWhateverThePrefixAndLayout) {
  std::string payload = kiv::codec::base64Encode(kiv::codec::deflate("<Root>ok</Root>"));
  const std::string answers[] = {
      "<?xml version=\"1.0\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
      "<soapenv:Body><invokeServerResponse><invokeServerReturn>" + payload +
          "</invokeServerReturn></invokeServerResponse></soapenv:Body></soapenv:Envelope>",
      "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">\n  <S:Body>\n    <r>\n      <ret>" +
          payload.substr(0, 10) + "\n" + payload.substr(10) + "</ret>\n    </r>\n  </S:Body>\n</S:Envelope>",
  };
  for (const auto& a : answers) {
    auto doc = kiv::xml::Document::parse(a);
    EXPECT_FALSE(kiv::SoapRequest::faultWithXMLDocument(doc)->hasFault);
    EXPECT_EQ(kiv::SoapRequest::decodeReturnText(doc), "<Root>ok</Root>");
  }
  // A body in another namespace is not the SOAP body.
  auto other = kiv::xml::Document::parse("<e:Envelope xmlns:e=\"urn:other\"><e:Body><r><t>" + payload +
                                         "</t></r></e:Body></e:Envelope>");
  EXPECT_EQ(kiv::SoapRequest::decodeReturnText(other), "");
}

// Without a result kind the response element is read as a typed value and
// not decoded; with the text kind the return text is decoded.
TEST(SoapAnswerTest, WithoutAResultKindTheResponseElementIsDeserialised) {
  std::string payload = kiv::codec::base64Encode(kiv::codec::deflate("<Root>ok</Root>"));
  // The xsi:type attributes steer the untyped reading: the string member keeps its Base64 text as
  // it is, and the int member becomes the number 3.
  const std::string answer =
      "<?xml version=\"1.0\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
      "<soapenv:Body><invokeServerResponse><invokeServerReturn xsi:type=\"xsd:string\">" + payload +
      "</invokeServerReturn><count xsi:type=\"xsd:int\">3</count></invokeServerResponse></soapenv:Body>"
      "</soapenv:Envelope>";
  using Kind = kiv::SoapRequest::ResultKind;
  // No target and no operation are given, since the result is taken straight from handerResult.
  auto untyped = kiv::SoapRequest::create(nullptr, std::nullopt, "http://127.0.0.1:1/x", "", "", Kind::None);
  untyped->setReceivedData(answer);
  auto value = kiv::valueOf(untyped->handerResult());
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, kiv::SoapValue(kiv::SoapValue::Map{{"invokeServerReturn", payload}, {"count", int32_t(3)}}));
  EXPECT_FALSE(untyped->handerOutput());  // no text for the untyped kind

  auto text = kiv::SoapRequest::create(nullptr, std::nullopt, "http://127.0.0.1:1/x", "", "", Kind::Text);
  text->setReceivedData(answer);
  auto result = text->handerResult();
  // The accessors return null when the result holds another kind, so the pointer is asserted
  // before it is read.
  ASSERT_TRUE(kiv::replyText(result));
  EXPECT_EQ(*kiv::replyText(result), "<Root>ok</Root>");
  EXPECT_FALSE(kiv::valueOf(result));

  // The same request gets new data, and the result must follow it instead of repeating the value
  // read before.
  untyped->setReceivedData("not xml");
  EXPECT_TRUE(kiv::isNothing(untyped->handerResult()));
}

// The fault is found with and without the SOAP namespace. The description joins code and string
// with a space and adds the detail after a line break.
TEST(SoapAnswerTest, FaultsPrefixedOrNotAndTheAttributeWins) {
  auto prefixed = kiv::xml::Document::parse(
      "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
      "<faultcode>ns1:Server.userException</faultcode><faultstring>bad key</faultstring><detail>d</detail>"
      "</soapenv:Fault></soapenv:Body></soapenv:Envelope>");
  auto f = kiv::SoapRequest::faultWithXMLDocument(prefixed);
  ASSERT_TRUE(f->hasFault);
  EXPECT_EQ(f->faultCode, "ns1:Server.userException");
  EXPECT_EQ(f->description().value_or(""), "ns1:Server.userException bad key\nd");

  // Three codes compete here. The attribute beats the child element of the same Fault, and the
  // second Fault does not replace the first.
  auto bare = kiv::xml::Document::parse(
      "<Envelope><Body><Fault faultcode=\"attr\"><faultcode>child</faultcode></Fault><Fault><faultcode>second"
      "</faultcode></Fault></Body></Envelope>");
  auto g = kiv::SoapRequest::faultWithXMLDocument(bare);
  ASSERT_TRUE(g->hasFault);
  EXPECT_EQ(g->faultCode, "attr");
  // Text that cannot be parsed still gives a fault object, with hasFault false, so it does not
  // count as a SOAP fault.
  EXPECT_FALSE(kiv::SoapRequest::faultWithData("not xml")->hasFault);
}

// Element names match without regard to case, and attributes are kept. The mask is six stars
// whatever the value, so the length of a password does not show; an element with no content stays
// as it is.
TEST(SoapAnswerTest, PasswordsAreMaskedInLoggedDocuments) {
  EXPECT_EQ(kiv::SoapRequest::maskPasswords(
                "<Root><loginName>u</loginName><password>s3cret</password><oldPwd a=\"1\">x</oldPwd>"
                "<NewPassWord>y</NewPassWord><pwd/></Root>"),
            "<Root><loginName>u</loginName><password>******</password><oldPwd a=\"1\">******</oldPwd>"
            "<NewPassWord>******</NewPassWord><pwd/></Root>");
}

// The Base64 characters +, / and = need no escaping in XML, so the payload must appear unchanged.
TEST(EnvelopeTest, TheInvokeServerEnvelopeIsOneExactLine) {
  kiv::WsCaller caller(std::nullopt, std::nullopt);
  EXPECT_EQ(caller.envelopeFor("QUJD+/=="),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns=\"\"><soap:Body><invokeServer>"
            "<xml>QUJD+/==</xml></invokeServer></soap:Body></soap:Envelope>");
  // A bare ampersand is escaped, while one that already begins an entity is left alone, so nothing
  // is escaped twice. The tags in the parameter text stay markup.
  EXPECT_NE(kiv::Soap::createEnvelopeForParameters("op", "", "<a>x & y &amp; z</a>").find("<a>x &amp; y &amp; z</a>"),
            std::string::npos);
}

class WsCallerTest : public testsupport::KivTest {
 protected:
  // Keeps each delivered result in order, so a test can check both the number of calls and their
  // content. The handler captures this, so the object must not be copied or moved.
  struct Target : kiv::SoapTarget {
    std::vector<kiv::SoapResult> got;
    Target() {
      registerOperation("answer", [this](const kiv::SoapResult& r) { got.push_back(r); });
    }
  };
};

// Time and AuthCode are replaced even when the caller supplied them, while Operator is filled in
// only when absent. Time has to be settled first, because AuthCode is the MD5 of that time text
// followed by the author key, here 2013-05-01 08:00:00KEY.
TEST_F(WsCallerTest, TimeAuthCodeAndOperatorAreWrittenIntoTheCallersMap) {
  kiv::Global::setAuthorKey(std::string("KEY"));
  // Freezes the clock; otherwise neither the time text nor the digest made from it could be
  // compared.
  phone::setNowForTesting(*phone::makeLocalDate(2013, 5, 1, 8, 0, 0));
  auto user = std::make_shared<kiv::UserModel>();
  user->loginName = "zhang3";
  kiv::Global::setUser(user);
  kiv::WsCaller caller(std::nullopt, std::nullopt);

  Value::Map data{{"Time", Value("old")}, {"AuthCode", Value("old")}};
  std::string encoded = caller.handerXML("<r><t>{{Time}}</t><a>{{AuthCode}}</a><o>{{Operator}}</o></r>", data);
  EXPECT_EQ(data.at("Time").text(), "2013-05-01 08:00:00");
  EXPECT_EQ(data.at("AuthCode").text(), kiv::strToMd5("2013-05-01 08:00:00KEY"));
  EXPECT_EQ(data.at("Operator").text(), "zhang3");
  // Undoing Base64 and then inflate must give the filled template, which shows that the values
  // written to the map are the ones sent.
  EXPECT_EQ(kiv::codec::inflate(kiv::codec::base64Decode(encoded)).value_or(""),
            "<r><t>2013-05-01 08:00:00</t><a>" + kiv::strToMd5("2013-05-01 08:00:00KEY") + "</a><o>zhang3</o></r>");

  Value::Map own{{"Operator", Value("")}};
  caller.handerXML("<o>{{Operator}}</o>", own);
  EXPECT_EQ(own.at("Operator").text(), "");  // the caller's own, even empty, stays
  // Without a user the key is still added, with empty text; at would throw if it were missing.
  kiv::Global::setUser(nullptr);
  Value::Map nobody;
  caller.handerXML("<o>{{Operator}}</o>", nobody);
  EXPECT_EQ(nobody.at("Operator").text(), "");
}

TEST_F(WsCallerTest, TheSentDocumentIsLoggedWithPasswordsMasked) {
  kiv::Global::setDebugLevel(2);
  kiv::WsCaller caller(std::nullopt, std::nullopt);
  // The password values land in elements named p and q, so masking by element name alone would
  // miss them; the key names have to count as well. The password element holds a login name and is
  // masked for its own name.
  Value::Map data{{"password", Value("s3cret")}, {"userPwd", Value("abc")}, {"loginName", Value("u")}};
  caller.handerXML("<r><p>{{password}}</p><q>{{userPwd}}</q><password>{{loginName}}</password></r>", data);
  std::string log = logText();
  EXPECT_NE(log.find("※DEBUG※0※send xml※"), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  EXPECT_EQ(log.find("abc"), std::string::npos) << log;
  EXPECT_NE(log.find("<password>******</password>"), std::string::npos) << log;
}

// No request object comes back, and the error is already in the target when invokeServer returns,
// so a caller has to be ready for its handler to run during the call.
TEST_F(WsCallerTest, ACodeWithoutATemplateIsLoggedAndReachesTheTargetAsAnErrorAtOnce) {
  kiv::ConfigInitialize config;
  config.initGlobalData(1);
  config.initDatabase(1);
  auto target = std::make_shared<Target>();
  Value::Map data;
  auto request = kiv::WsCaller::service()->invokeServer(target, "answer", "no_such_code", data);
  EXPECT_EQ(request, nullptr);
  // The count is asserted first, because indexing an empty vector is undefined.
  ASSERT_EQ(target->got.size(), 1u);
  auto error = kiv::errorOf(target->got[0]);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, "WsCaller");
  EXPECT_EQ(error->code, 404);
  EXPECT_EQ(error->localizedDescription, "the send xml is empty!");
  EXPECT_NE(logText().find("※ERROR※0※send xml error※the send xml is empty!※"), std::string::npos);
  // The synchronous call has no target to tell, so the missing template shows only as an absent
  // result.
  EXPECT_FALSE(kiv::WsCaller::service()->sendSynchronousWithCode("no_such_code", data).has_value());
}

// Each template must carry its own code in ServCode, so a row filed under the wrong code is
// caught. A missing row or one of another model type makes the cast null, and the message names
// the code.
TEST_F(WsCallerTest, TheShippedDatabaseHoldsTheTemplates) {
  kiv::ConfigInitialize config;
  config.initGlobalData(1);
  config.initDatabase(1);
  for (const char* code : {"iphone_versionItem", "iphone_interfaceItem", "iphone_dictionary", "iphone_callbackItem",
                           "iphone_login", "iphone_changePassword", "iphone_feedback"}) {
    auto m = std::dynamic_pointer_cast<kiv::InterfaceModel>(kiv::InterfaceBO().getData(code));
    ASSERT_TRUE(m) << code;
    EXPECT_NE(m->parameterTmp.value_or("").find(std::string("<ServCode>") + code + "</ServCode>"), std::string::npos);
  }
}

// Port, user information, path and query are cut off, and the brackets of an IPv6 literal are
// removed. Without a scheme there is no host, and the result is empty.
TEST(ConfigForSoapTest, HostOfUrl) {
  EXPECT_EQ(kiv::hostOfUrl("http://127.0.0.1:18080/kiv/x"), "127.0.0.1");
  EXPECT_EQ(kiv::hostOfUrl("https://user:pw@host.example/p?q"), "host.example");
  EXPECT_EQ(kiv::hostOfUrl("http://[::1]:80/"), "::1");
  EXPECT_EQ(kiv::hostOfUrl("no scheme"), "");
}

}  // namespace

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/Soap/wsdlsoapServices.h"

namespace {

// setServer swaps the default server's text inside the full address, so the default has to be
// known first; the path after it is kept. This case has no fixture and clears the global settings
// itself at both ends.
TEST(ServiceHolderTest, TheServerReplacesTheDefaultServerInTheAddress) {
  kiv::Global::reset();
  kiv::Global::setServiceIP(std::string("http://default.host:80"));
  kiv::Global::setWsdlUri(std::string("/kiv/services/KivService"));
  kiv::wsdlsoapServices holder;
  holder.setServer("http://other.host:90");  // no default server yet: nothing replaced
  EXPECT_EQ(holder.wsCaller()->serviceUrl, "http://default.host:80/kiv/services/KivService");
  holder.setDefaultServer("http://default.host:80");
  holder.setServer("http://other.host:90");
  EXPECT_EQ(holder.wsCaller()->serviceUrl, "http://other.host:90/kiv/services/KivService");
  // The flag set on the holder has to reach the caller it hands out.
  holder.setLogging(true);
  EXPECT_TRUE(holder.wsCaller()->logging);
  kiv::Global::reset();
}

// Without caps each inset is half the image's size in that direction: the 40 by 20 image gets 10
// at top and bottom and 20 at the sides. Given caps are used in the order passed, and a null image
// gives null.
TEST(CommonUtilImageTest, StretchableCopiesTakeTheCapsOrHalfTheSize) {
  auto image = std::make_shared<phone::Image>("bg", phone::Size{40, 20});
  auto half = kiv::CommonUtil::autoStrechWithAllDirection(image);
  EXPECT_EQ(half->capInsets(), (phone::EdgeInsets{10, 20, 10, 20}));
  auto given = kiv::CommonUtil::autoStrechWithAllDirection(image, 1, 2, 3, 4);
  EXPECT_EQ(given->capInsets(), (phone::EdgeInsets{1, 2, 3, 4}));
  EXPECT_FALSE(kiv::CommonUtil::autoStrechWithAllDirection(nullptr));
}

}  // namespace
