/*
 * Checks the SOAP value layer in both directions: typed values become element text, headers and
 * envelopes, and XML is read back into the same kinds. Table rows run through one Soap function
 * and are compared as text or by SoapValue equality, which asks for the same kind as well as the
 * same value. Dates follow the local time zone of the process, so tests that pair an instant with
 * a fixed text set a zone first. The later tests cover SoapArray, its copies and its archive, and
 * the last one what a request prints when logging is on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Soap/Soap.h"
#include "KivSDK/Utility/Soap/SoapRequest.h"
#include "KivSDK/Utility/Soap/SoapValue.h"
#include "KivSDK/Utility/TemplateUtil.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "platform/foundation/date.h"
#include "support/time_zone.h"

namespace kiv {
// Readable failures: the kind and the written text.
void PrintTo(const SoapValue& v, std::ostream* os) {
  *os << "kind " << v.variant().index() << " " << Soap::serialize(v, "v");
}
}  // namespace kiv

namespace {

using kiv::Soap;
using kiv::SoapArray;
using kiv::SoapBytes;
using kiv::SoapDecimal;
using kiv::SoapLiteral;
using kiv::SoapNil;
using kiv::SoapObject;
using kiv::SoapValue;
using List = SoapValue::List;
using Map = SoapValue::Map;
using namespace std::chrono_literals;

// The text starts with a space because it is spliced in directly after an element name. Without
// these declarations the xsi prefix in the test documents would be unbound.
constexpr const char* kNs =
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";

using testsupport::TimeZone;

// Builds a moment in the zone that is current at the time of the call, the same one the reader
// uses, so the tables that call it need no fixed zone. The milliseconds are added afterwards
// because makeLocalDate stops at seconds. An impossible date records a failure and gives the
// default Date.
phone::Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  auto date = phone::makeLocalDate(y, mo, d, h, mi, s);
  EXPECT_TRUE(date.has_value());
  return date.value_or(phone::Date{}) + std::chrono::milliseconds(ms);
}

// The reading of <v xsi:type="type">text</v>; the text is written escaped.
SoapValue readTyped(const std::optional<std::string>& type, const std::string& text) {
  // No type leaves the attribute out altogether, which is the untyped case of the reader.
  std::string attr = type ? " xsi:type=\"" + *type + "\"" : "";
  auto doc = kiv::xml::Document::parse("<v" + std::string(kNs) + attr + ">" + kiv::xml::escape(text) + "</v>");
  return Soap::deserialize(doc.root());
}

SoapValue readXml(const std::string& xml) {
  auto doc = kiv::xml::Document::parse(xml);
  // A function that returns a value cannot use the fatal assertions, so a parse failure is
  // recorded here and the reading goes on.
  EXPECT_TRUE(doc) << xml;
  return Soap::deserialize(doc.root());
}

// An object that writes itself.
class Point : public SoapObject {
 public:
  Point(int x, int y) : x_(x), y_(y) {}
  // The unnamed form is the elements alone. It has no tag to carry the attributes, so kind="point"
  // does not appear in it, nor in the hash that is built from it.
  std::string serialize() const override { return serializeElements(); }
  // Point(1, 2) under the name v becomes <v kind="point"><x>1</x><y>2</y></v>: the object writes
  // its own tag, with the attributes placed directly after the name.
  std::string serialize(const std::string& name) const override {
    return "<" + name + serializeAttributes() + ">" + serializeElements() + "</" + name + ">";
  }
  std::string serializeElements() const override {
    return "<x>" + std::to_string(x_) + "</x><y>" + std::to_string(y_) + "</y>";
  }
  // The leading space separates the attribute from the element name, since the caller adds none.
  std::string serializeAttributes() const override { return " kind=\"point\""; }

 private:
  int x_, y_;
};

// ---------------------------------------------------------------- writing

struct WriteCase {
  const char* label;
  SoapValue value;
  std::string plain;  // serialize(value)
  std::string named;  // serialize(value, "v")
};

TEST(SoapSerialize, WritesEachKindByTheRules) {
  // The C++ type of each value picks the kind, hence the explicit casts. The smallest long is
  // written as a subtraction because its positive part does not fit a long long literal. The bytes
  // are given with a length since they contain a zero byte, where a plain literal would stop; four
  // bytes become aGkA/w==, with two padding characters.
  const std::vector<WriteCase> cases = {
      {"text escaped", std::string("<a&b>"), "&lt;a&amp;b&gt;", "<v>&lt;a&amp;b&gt;</v>"},
      {"quotes escaped", std::string("it's \"x\""), "it&apos;s &quot;x&quot;", "<v>it&apos;s &quot;x&quot;</v>"},
      {"empty text", std::string(), "", "<v></v>"},
      {"true", true, "true", "<v>true</v>"},
      {"false", false, "false", "<v>false</v>"},
      {"short", int16_t(-12), "-12", "<v>-12</v>"},
      {"int", int32_t(2147483647), "2147483647", "<v>2147483647</v>"},
      {"long", int64_t(-9223372036854775807LL - 1), "-9223372036854775808", "<v>-9223372036854775808</v>"},
      {"float shortest", 0.1f, "0.1", "<v>0.1</v>"},
      {"double shortest", 0.1, "0.1", "<v>0.1</v>"},
      {"double large", 1e21, "1e+21", "<v>1e+21</v>"},
      {"double whole", 3.0, "3", "<v>3</v>"},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "NaN", "<v>NaN</v>"},
      {"-INF", -std::numeric_limits<float>::infinity(), "-INF", "<v>-INF</v>"},
      {"decimal", SoapDecimal{"12345678901234567890.123456789"}, "12345678901234567890.123456789",
       "<v>12345678901234567890.123456789</v>"},
      {"bytes", SoapBytes{std::string("hi\0\xff", 4)}, "aGkA/w==", "<v>aGkA/w==</v>"},
      {"literal unchanged", SoapLiteral{"<raw a='1'>&</raw>"}, "<raw a='1'>&</raw>", "<v><raw a='1'>&</raw></v>"},
      {"nil", SoapNil{}, "", "<v xsi:nil=\"true\"/>"},
      {"list: one element per item", List{std::string("a"), int32_t(2)}, "a2", "<v>a</v><v>2</v>"},
      {"empty list", List{}, "", ""},
      {"map: one element per member", Map{{"a", std::string("1")}, {"n", SoapNil{}}, {"b", List{true, false}}},
       "<a>1</a><n xsi:nil=\"true\"/><b>true</b><b>false</b>",
       "<v><a>1</a><n xsi:nil=\"true\"/><b>true</b><b>false</b></v>"},
      {"nested map", Map{{"m", Map{{"k", std::string("&")}}}}, "<m><k>&amp;</k></m>", "<v><m><k>&amp;</k></m></v>"},
      {"object: its own texts", std::shared_ptr<SoapObject>(std::make_shared<Point>(1, 2)), "<x>1</x><y>2</y>",
       "<v kind=\"point\"><x>1</x><y>2</y></v>"},
      {"absent object", std::shared_ptr<SoapObject>(), "", "<v xsi:nil=\"true\"/>"},
      {"array object", std::shared_ptr<SoapObject>(std::make_shared<SoapArray>(List{std::string("a"), int32_t(1)})),
       "a1", "<v>a</v><v>1</v>"},
  };
  // The two forms can differ in more than the tag. A nil has no plain text but a named element
  // with xsi:nil, an empty list writes nothing in either form, and an empty text keeps its empty
  // element, so a named nil, empty list and empty text stay distinguishable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Soap::serialize(c.value), c.plain);
    EXPECT_EQ(Soap::serialize(c.value, "v"), c.named);
  }
}

TEST(SoapSerialize, ADateIsWrittenInTheLocalTimeZoneWithMilliseconds) {
  // In this POSIX notation the number counts hours west of Greenwich, so "CST-8" is eight hours
  // ahead of UTC: 06:07:09 UTC is written as 14:07:09.
  TimeZone tz("CST-8");
  // 2024-03-05T06:07:09.045Z
  phone::Date date = phone::Date(std::chrono::seconds(1709618829)) + 45ms;
  EXPECT_EQ(Soap::getDateString(date), "2024-03-05T14:07:09.045");
  EXPECT_EQ(Soap::serialize(SoapValue(date), "d"), "<d>2024-03-05T14:07:09.045</d>");
  // Before 1970 the milliseconds still count forward within the second.
  EXPECT_EQ(Soap::getDateString(phone::Date(std::chrono::seconds(0)) - 1ms), "1970-01-01T07:59:59.999");
  // Reading is the exact inverse of writing only while the zone stays the same, because the text
  // carries no offset.
  ASSERT_TRUE(Soap::dateFromString("2024-03-05T14:07:09.045"));
  EXPECT_EQ(*Soap::dateFromString("2024-03-05T14:07:09.045"), date);
}

struct DateCase {
  // The text as received, blanks included.
  std::string text;
  std::optional<phone::Date> expected;
};

TEST(SoapSerialize, DateTextsAreReadLeniently) {
  // A date alone means local midnight, and the digits after the point are a fraction: ".5" is 500
  // ms, ".007" is 7 ms and ".123456" is cut to 123 ms. Lenient stops at the form, though: a day or
  // hour that does not exist, a time without seconds and any zone suffix give no date, so a text
  // with "Z" is refused and not shifted.
  const std::vector<DateCase> cases = {
      {"2024-03-05", local(2024, 3, 5)},
      {"2024-03-05T10:20:30", local(2024, 3, 5, 10, 20, 30)},
      {"2024-03-05T10:20:30.007", local(2024, 3, 5, 10, 20, 30, 7)},
      {"2024-03-05T10:20:30.5", local(2024, 3, 5, 10, 20, 30, 500)},
      {"2024-03-05T10:20:30.123456", local(2024, 3, 5, 10, 20, 30, 123)},
      {"2024-3-5", local(2024, 3, 5)},
      {" 2024-03-05 ", local(2024, 3, 5)},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"garbage", std::nullopt},
      {"2024-02-30", std::nullopt},
      {"2024-03-05T24:00:00", std::nullopt},
      {"2024-03-05T10:20", std::nullopt},
      {"2024-03-05T10:20:30Z", std::nullopt},
      {"2024-03-05T10:20:30.000+08:00", std::nullopt},
      {"10:20:30", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // Both sides are optionals, so a refused text and a wrong moment fail through the same
    // comparison.
    EXPECT_EQ(Soap::dateFromString(c.text), c.expected);
  }
}

TEST(SoapSerialize, Md5IsUpperCaseUnlikeTheRequestDigest) {
  // The digest is the same and only the letter case differs. Comparing one form with the other as
  // text would fail, so callers must not mix the two functions.
  EXPECT_EQ(Soap::md5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(kiv::strToMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // An empty text has a digest like any other; it does not give an empty result.
  EXPECT_EQ(Soap::md5(""), "D41D8CD98F00B204E9800998ECF8427E");
  // UTF-8 bytes of the text.
  EXPECT_EQ(Soap::md5("\xc3\xa9"), kiv::codec::md5Hex("\xc3\xa9", true));
}

TEST(SoapSerialize, TheHashIsThatOfTheDigestOfTheWrittenText) {
  // Here a and b are built separately with equal contents, so equal hashes can come only from the
  // contents and not from a shared object.
  SoapValue a = Map{{"a", std::string("1")}};
  SoapValue b = Map{{"a", std::string("1")}};
  SoapValue c = Map{{"a", std::string("2")}};
  // The chain has three steps: the map is written as "<a>1</a>", that text is digested in upper
  // case, and the digest text goes through std::hash. The last step depends on the standard
  // library, so such a hash should not be stored or sent.
  EXPECT_EQ(Soap::generateHash(a), std::hash<std::string>{}(Soap::md5("<a>1</a>")));
  EXPECT_EQ(Soap::generateHash(a), Soap::generateHash(b));
  EXPECT_NE(Soap::generateHash(a), Soap::generateHash(c));
  SoapValue point = std::shared_ptr<SoapObject>(std::make_shared<Point>(1, 2));
  // The plain form of the object is hashed, so a Point's kind attribute has no influence on the
  // result.
  EXPECT_EQ(Soap::generateHash(point), std::hash<std::string>{}(Soap::md5("<x>1</x><y>2</y>")));
}

TEST(SoapSerialize, BytesGoToBase64AndBack) {
  // The length 9 is needed because the text starts with a zero byte: four binary bytes and five of
  // " text". Nine bytes fill three groups, so the twelve base64 characters need no padding.
  std::string bytes("\0\x01\xfe\xff text", 9);
  EXPECT_EQ(Soap::getBase64String(bytes), "AAH+/yB0ZXh0");
  EXPECT_EQ(Soap::dataFromString("AAH+/yB0ZXh0"), bytes);
  // Line breaks inside the base64 text are skipped, as peers may wrap long data.
  EXPECT_EQ(Soap::dataFromString("AAH+\n/yB0\nZXh0"), bytes);
  EXPECT_EQ(Soap::dataFromString(""), "");
}

// ---------------------------------------------------------------- headers and envelopes

struct HeaderCase {
  const char* label;
  // The value of an entry named "Auth".
  SoapValue value;
  std::string expected;
};

TEST(SoapHeader, EntriesFollowTheirKind) {
  // In a map, a name that starts with "@" becomes an attribute of the entry and the others become
  // child elements, whatever order they come in. A map of attributes only still writes an opening
  // and a closing tag. An object adds its elements but not its attributes: Point's kind is missing
  // in <Auth>. A literal replaces the whole entry, so it must bring its own tag.
  const std::vector<HeaderCase> cases = {
      {"literal unchanged", SoapLiteral{"<Token a=\"1\">x&y</Token>"}, "<Token a=\"1\">x&y</Token>"},
      {"@ members become attributes", Map{{"@id", std::string("7")}, {"user", std::string("u<1")}},
       "<Auth id=\"7\"><user>u&lt;1</user></Auth>"},
      {"attribute values escaped", Map{{"@note", std::string("say \"hi\" & <go>")}},
       "<Auth note=\"say &quot;hi&quot; &amp; &lt;go&gt;\"></Auth>"},
      {"typed attribute and nil member", Map{{"@n", int32_t(3)}, {"@ok", true}, {"gone", SoapNil{}}},
       "<Auth n=\"3\" ok=\"true\"><gone xsi:nil=\"true\"/></Auth>"},
      {"attributes in any order", Map{{"a", std::string("1")}, {"@id", std::string("x")}, {"b", std::string("2")}},
       "<Auth id=\"x\"><a>1</a><b>2</b></Auth>"},
      {"text in the element", std::string("a&b"), "<Auth>a&amp;b</Auth>"},
      {"number in the element", int64_t(5), "<Auth>5</Auth>"},
      {"object's own text in the element", std::shared_ptr<SoapObject>(std::make_shared<Point>(3, 4)),
       "<Auth><x>3</x><y>4</y></Auth>"},
      {"nil", SoapNil{}, "<Auth xsi:nil=\"true\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Soap::serializeHeaderEntry("Auth", c.value), c.expected);
    // The other entry stands first, so an answer for "Auth" has to come from a search by name and
    // not by position.
    kiv::SoapHeaders headers = {{"Other", std::string("o")}, {"Auth", c.value}};
    EXPECT_EQ(Soap::serializeHeader(headers, "Auth"), c.expected);
  }
  // A name that is not among the headers writes nothing, unlike a header whose value is nil, which
  // writes an element with xsi:nil.
  EXPECT_EQ(Soap::serializeHeader({{"Other", std::string("o")}}, "Auth"), "");
}

TEST(SoapEnvelope, AMapWithANilMemberIsOneElementPerMember) {
  // The member order given here is the element order in the body, since a SoapValue map keeps its
  // order and does not sort by name.
  Map containing = {{"name", std::string("<a&b>")}, {"empty", SoapNil{}}, {"count", int32_t(2)}};
  std::string envelope = Soap::createEnvelopeContaining("op", "urn:kiv", containing);
  EXPECT_EQ(envelope,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns=\"urn:kiv\">"
            "<soap:Body><op><name>&lt;a&amp;b&gt;</name><empty xsi:nil=\"true\"/><count>2</count></op>"
            "</soap:Body></soap:Envelope>");
  // Building from a map is the same as writing the map first and passing that text as the
  // parameters, so both ways must stay in step.
  EXPECT_EQ(envelope, Soap::createEnvelopeForParameters("op", "urn:kiv", Soap::serialize(SoapValue(containing))));

  // The escaped text reads back as written, and the nil member is empty.
  auto doc = kiv::xml::Document::parse(envelope);
  ASSERT_TRUE(doc);
  // The element op lies below the body, two levels under the root, and belongs to the default
  // namespace urn:kiv. getNode therefore searches deeper than the direct children and matches the
  // name without its namespace.
  xmlNodePtr op = Soap::getNode(doc.root(), "op");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(kiv::xml::textOf(Soap::getNode(op, "name")), "<a&b>");
  // The element must exist and be empty. Checking the text alone would not tell an empty element
  // from a missing one.
  ASSERT_NE(Soap::getNode(op, "empty"), nullptr);
  EXPECT_EQ(kiv::xml::textOf(Soap::getNode(op, "empty")), "");
}

TEST(SoapEnvelope, HeadersAndAnActionObject) {
  // A map, a literal and a nil cover the different ways an entry is written; they must appear in
  // the order of this list.
  kiv::SoapHeaders headers = {{"Session", Map{{"@id", std::string("s\"1")}, {"user", std::string("tech")}}},
                              {"Trace", SoapLiteral{"<Trace>on</Trace>"}},
                              {"None", SoapNil{}}};
  Point point(5, 6);
  std::string envelope = Soap::createEnvelopeOfAction("submit", "order", "", point, &headers);
  // The object's elements stand inside <order>, and <order> inside the method element. The kind
  // attribute of Point is not written here, unlike in serialize(value, name), where the object
  // writes its own tag.
  EXPECT_EQ(envelope, Soap::createEnvelopeForParameters("submit", "", "<order><x>5</x><y>6</y></order>", &headers));
  const std::string head =
      "<soap:Header><Session id=\"s&quot;1\"><user>tech</user></Session><Trace>on</Trace><None xsi:nil=\"true\"/>"
      "</soap:Header>";
  EXPECT_NE(envelope.find(head + "<soap:Body><submit><order><x>5</x><y>6</y></order></submit></soap:Body>"),
            std::string::npos)
      << envelope;
  auto doc = kiv::xml::Document::parse(envelope);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc.errorText().empty()) << doc.errorText();
  // The quote was written as &quot; and comes back as a plain character, so the attribute survives
  // the whole way.
  EXPECT_EQ(kiv::xml::attribute(Soap::getNode(doc.root(), "Session"), "id").value_or(""), "s\"1");

  Map containing = {{"order", std::shared_ptr<SoapObject>(std::make_shared<Point>(5, 6))}};
  // An object as a map member is written like the action object, without its attributes, so both
  // calls give the same envelope.
  EXPECT_EQ(Soap::createEnvelopeContaining("submit", "", containing, &headers), envelope);
}

// ---------------------------------------------------------------- reading

struct ReadCase {
  // No value means the element has no type attribute at all.
  std::optional<std::string> type;
  std::string text;
  SoapValue expected;
};

TEST(SoapDeserialize, TheTypeTable) {
  // Numbers are read leniently: leading blanks are skipped, what follows the number is dropped, no
  // number gives 0, and a value out of range stops at the limit, so 40000 as a short is 32767. The
  // kind follows the range: unsignedByte becomes a 16-bit value and unsignedShort a 32-bit one,
  // because 65535 does not fit 16 bits. A decimal stays text so no digit is lost, but is trimmed:
  // "+007.5000" is 7.5. A type outside the table, such as unsignedInt, stays text.
  const std::vector<ReadCase> cases = {
      {"xsd:string", " a&<b ", std::string(" a&<b ")},
      {"xsd:token", "t", std::string("t")},
      {"xsd:normalizedString", "n", std::string("n")},
      {"xsd:int", "42", int32_t(42)},
      {"xsd:int", " -42", int32_t(-42)},
      {"xsd:int", "+7", int32_t(7)},
      {"xsd:int", "12abc", int32_t(12)},
      {"xsd:int", "abc", int32_t(0)},
      {"xsd:int", "", int32_t(0)},
      {"xsd:int", "1.9", int32_t(1)},
      {"xsd:int", "99999999999", int32_t(2147483647)},
      {"xsd:int", "-99999999999", int32_t(-2147483647 - 1)},
      {"xsd:integer", "5", int32_t(5)},
      {"xsd:positiveInteger", "6", int32_t(6)},
      {"xsd:negativeInteger", "-6", int32_t(-6)},
      {"xsd:nonPositiveInteger", "0", int32_t(0)},
      {"xsd:nonNegativeInteger", "8", int32_t(8)},
      {"xsd:long", "9223372036854775807", int64_t(9223372036854775807LL)},
      {"xsd:long", "-9223372036854775808", int64_t(-9223372036854775807LL - 1)},
      {"xsd:long", "99999999999999999999", int64_t(9223372036854775807LL)},
      {"xsd:unsignedLong", "18", int64_t(18)},
      {"xsd:short", "-5", int16_t(-5)},
      {"xsd:short", "40000", int16_t(32767)},
      {"xsd:byte", "-128", int16_t(-128)},
      {"xsd:unsignedByte", "255", int16_t(255)},
      {"xsd:unsignedShort", "65535", int32_t(65535)},
      {"xsd:float", "1.5", 1.5f},
      {"xsd:float", "0.1", 0.1f},
      {"xsd:float", "1e60", std::numeric_limits<float>::infinity()},
      {"xsd:float", "x", 0.0f},
      {"xsd:double", "0.1", 0.1},
      {"xsd:double", " -2.5e3xyz", -2500.0},
      {"xsd:double", "-INF", -std::numeric_limits<double>::infinity()},
      {"xsd:double", "1e-400", 0.0},
      {"xsd:decimal", "12345678901234567890.123456789", SoapDecimal{"12345678901234567890.123456789"}},
      {"xsd:decimal", "+007.5000", SoapDecimal{"7.5"}},
      {"xsd:decimal", "-0.000", SoapDecimal{"0"}},
      {"xsd:decimal", ".25", SoapDecimal{"0.25"}},
      {"xsd:decimal", " -3.14xyz", SoapDecimal{"-3.14"}},
      {"xsd:decimal", "abc", SoapDecimal{"0"}},
      {"xsd:boolean", "true", true},
      {"xsd:boolean", "TRUE", true},
      {"xsd:boolean", " 1 ", true},
      {"xsd:boolean", "Yes", true},
      {"xsd:boolean", "false", false},
      {"xsd:boolean", "0", false},
      {"xsd:boolean", "no", false},
      {"xsd:boolean", "2", false},
      {"xsd:boolean", "", false},
      {"xsd:date", "2024-03-05", local(2024, 3, 5)},
      {"xsd:dateTime", "2024-03-05T10:20:30.250", local(2024, 3, 5, 10, 20, 30, 250)},
      {"xsd:dateTime", "not a date", SoapNil{}},
      {"xsd:time", "10:20:30", SoapNil{}},
      {"xsd:base64Binary", "aGVs\nbG8=", SoapBytes{"hello"}},
      {"XSD:INT", "3", int32_t(3)},
      {"int", "3", int32_t(3)},
      {"a:b:int", "3", std::string("3")},
      {"xsd:anyURI", "http://x/?a=1&b=2", std::string("http://x/?a=1&b=2")},
      {"xsd:unsignedInt", "7", std::string("7")},
      {"wsdlsoap:Evil", "payload", std::string("payload")},
      {"wsdlsoap:Evil", "", std::string("")},
      {std::nullopt, "plain", std::string("plain")},
      {std::nullopt, "", std::string("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.value_or("(none)") + " \"" + c.text + "\"");
    // The comparison includes the kind, so an int read as a long fails even when the number is
    // right.
    EXPECT_EQ(readTyped(c.type, c.text), c.expected);
  }
  // NaN is never equal to itself.
  SoapValue nan = readTyped("xsd:double", "NaN");
  // The kind is asserted first, since get would otherwise answer a null pointer and the next line
  // reads through it.
  ASSERT_TRUE(nan.is<double>());
  EXPECT_TRUE(std::isnan(*nan.get<double>()));
}

TEST(SoapDeserialize, TheTypeIsMatchedByLocalNameInAnyNamespace) {
  // The attribute has no namespace here, and the next reading binds another prefix to the schema
  // namespace. Both count, as does any prefix before the type's own name.
  EXPECT_EQ(readXml("<v type=\"xsd:int\">4</v>"), SoapValue(int32_t(4)));
  EXPECT_EQ(readXml("<v xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"s:long\">4</v>"),
            SoapValue(int64_t(4)));
}

TEST(SoapDeserialize, NoObjectIsMadeFromATypeName) {
  // The type names something outside the table, so the children decide: elements make a map, in
  // which each child is read by its own type. The line breaks between them are not text of the
  // node.
  std::string xml = std::string("<v") + kNs + " xmlns:wsdlsoap=\"urn:w\" xsi:type=\"wsdlsoap:Evil\">" +
                    "\n  <a xsi:type=\"xsd:int\">1</a>\n  <b>two</b>\n  <a xsi:type=\"xsd:int\">3</a>\n</v>";
  SoapValue v = readXml(xml);
  // A later child of the same name replaces the earlier one in place.
  EXPECT_EQ(v, SoapValue(Map{{"a", int32_t(3)}, {"b", std::string("two")}}));
  EXPECT_FALSE(Soap::isObject(v));
  // The names of real classes get no special treatment. They give the same plain map as an unknown
  // name, so a document cannot choose which C++ type is built.
  for (const char* type : {"wsdlsoap:SoapArray", "wsdlsoap:SoapObject", "SoapArray"}) {
    SCOPED_TRACE(type);
    SoapValue array = readXml(std::string("<v") + kNs + " xsi:type=\"" + type + "\"><i>1</i><j>2</j></v>");
    EXPECT_EQ(array, SoapValue(Map{{"i", std::string("1")}, {"j", std::string("2")}}));
    EXPECT_FALSE(Soap::isObject(array));
    EXPECT_FALSE(Soap::isArray(array));
  }
  // Text of its own beside elements: the node's text.
  EXPECT_EQ(readXml(std::string("<v") + kNs + " xsi:type=\"wsdlsoap:Evil\">x<a>1</a></v>"), SoapValue("x1"));
}

TEST(SoapDeserialize, UntypedNodesAndDictionaries) {
  struct Case {
    std::string xml;
    SoapValue expected;
  };
  // White space is kept when it is the only content but dropped between child elements. An empty
  // element is an empty text, not nil; nil comes only from a value that cannot be read, such as
  // the bad date in the last row.
  const std::vector<Case> cases = {
      {"<v/>", std::string("")},
      {"<v>text</v>", std::string("text")},
      {"<v><![CDATA[<raw>]]></v>", std::string("<raw>")},
      {"<v>  </v>", std::string("  ")},
      {"<v><a>1</a><b/></v>", Map{{"a", std::string("1")}, {"b", std::string("")}}},
      {"<v>\n <a>1</a>\n <c><d>x</d></c>\n</v>", Map{{"a", std::string("1")}, {"c", Map{{"d", std::string("x")}}}}},
      {std::string("<v") + kNs + "><n xsi:type=\"xsd:date\">bad</n></v>", Map{{"n", SoapNil{}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(readXml(c.xml), c.expected);
  }
  // Directly: a childless node is an empty map, text alone is the text.
  auto doc = kiv::xml::Document::parse("<r><e/><t>x<!--c-->y</t></r>");
  // Through Soap::deserialize the same empty element would be an empty text, as the first row
  // above shows. Only a direct call gives the empty map.
  EXPECT_EQ(Soap::deserializeAsDictionary(Soap::getNode(doc.root(), "e")), SoapValue(Map{}));
  // The comment splits the text into two nodes, "x" and "y", which are joined again.
  EXPECT_EQ(Soap::deserializeAsDictionary(Soap::getNode(doc.root(), "t")), SoapValue("xy"));
  // A missing node reads as nil, so the result of a failed getNode can be passed straight on.
  EXPECT_TRUE(Soap::deserialize(nullptr).isNil());
}

struct ConvertCase {
  // Both parts are optional: without a text the result is nil even when a type is named, and
  // without a type the text is passed through.
  std::optional<std::string> text;
  std::optional<std::string> type;
  SoapValue expected;
};

TEST(SoapConvert, TextsToNamedTypes) {
  // These names follow rules of their own. For bool only "true" counts, in any letter case, so
  // "yes" and "1" are false here although xsd:boolean reads them as true. The number texts are as
  // lenient as in the reader, and "1.10" as a decimal loses its last zero. A name that is not
  // known leaves the text as it is, and a date that cannot be read is nil.
  const std::vector<ConvertCase> cases = {
      {std::nullopt, "int", SoapNil{}},
      {"5", std::nullopt, std::string("5")},
      {"x", "string*", std::string("x")},
      {"x", "STRING*", std::string("x")},
      {"True", "bool", true},
      {"TRUE", "BOOL", true},
      {"yes", "bool", false},
      {"1", "bool", false},
      {" 42x", "int", int32_t(42)},
      {"nope", "int", int32_t(0)},
      {"9223372036854775807", "long", int64_t(9223372036854775807LL)},
      {"2.5", "double", 2.5},
      {"2.5", "float", 2.5f},
      {"1.10", "decimal*", SoapDecimal{"1.1"}},
      {"2024-03-05", "date*", local(2024, 3, 5)},
      {"", "date*", SoapNil{}},
      {"aGk=", "bytes*", SoapBytes{"hi"}},
      {"42", "text", std::string("42")},
      {"42", "string", std::string("42")},
      {"42", "", std::string("42")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)") + " as " + c.type.value_or("(none)"));
    EXPECT_EQ(Soap::convert(c.text, c.type), c.expected);
  }
}

TEST(SoapGenericReading, NamesMetAgainGatherAndOneEntryCollapses) {
  struct Case {
    std::string xml;
    SoapValue expected;
  };
  // This reading ignores types. Attributes and children become entries by name, a name met again
  // gathers its values in a list, and text beside an attribute goes under "text". A result with
  // one entry is then replaced by that entry's value: three <a> elements make one entry "a" with a
  // list, so the list itself is answered. The shape thus depends on the counts, and one <a> gives
  // a text where two give a list.
  const std::vector<Case> cases = {
      {"<r>plain</r>", std::string("plain")},
      {"<r/>", std::string("")},
      {"<r><only>5</only></r>", std::string("5")},
      {"<r><a>1</a><a>2</a><a>3</a></r>", List{std::string("1"), std::string("2"), std::string("3")}},
      {"<r><a>1</a><b>x</b><a>2</a></r>",
       Map{{"a", List{std::string("1"), std::string("2")}}, {"b", std::string("x")}}},
      {"<r id=\"7\"><a>1</a></r>", Map{{"id", std::string("7")}, {"a", std::string("1")}}},
      {"<r id=\"7\"/>", std::string("7")},
      {"<r id=\"7\">hi</r>", Map{{"id", std::string("7")}, {"text", std::string("hi")}}},
      {"<r>\n  <a>1</a>\n  <b>2</b>\n</r>", Map{{"a", std::string("1")}, {"b", std::string("2")}}},
      // Each <a> reads as a list of its own; the two are gathered, not merged.
      {"<r><a><x>1</x><x>2</x></a><a><x>3</x><x>4</x></a></r>",
       List{List{std::string("1"), std::string("2")}, List{std::string("3"), std::string("4")}}},
      {"<r><a><k>1</k><l>2</l></a></r>", Map{{"k", std::string("1")}, {"l", std::string("2")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(Soap::objectFromXMLString(c.xml), c.expected);
  }
  // Empty text, text that is not XML and a null node all end as nil, while the valid but empty
  // <r/> above is an empty text.
  EXPECT_TRUE(Soap::objectFromXMLString("").isNil());
  EXPECT_TRUE(Soap::objectFromXMLString("not xml at all").isNil());
  EXPECT_TRUE(Soap::objectFromNode(nullptr).isNil());
}

TEST(SoapFindNodes, PathsAreRelativeToTheNode) {
  auto doc = kiv::xml::Document::parse(
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<r><a><b>1</b><b>2</b></a><c><b>3</b></c></r></soap:Body></soap:Envelope>");
  ASSERT_TRUE(doc);
  // The node pointers belong to the document and are valid only while doc lives, so doc has to
  // stay in scope until the last case has run.
  xmlNodePtr a = Soap::getNode(doc.root(), "a");
  xmlNodePtr c = Soap::getNode(doc.root(), "c");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  auto texts = [](const std::vector<xmlNodePtr>& nodes) {
    std::vector<std::string> out;
    for (xmlNodePtr n : nodes) out.push_back(kiv::xml::textOf(n));
    return out;
  };
  struct Case {
    xmlNodePtr from;
    std::string path;
    std::vector<std::string> expected;
  };
  // A path starts at the given node, so "b" finds other elements from a than from c, but "//b"
  // starts at the document root whatever the node. The prefix soap works because the document
  // declares it. A path that yields a number, has a syntax error or uses an undeclared prefix
  // gives an empty list, the same as no match, so a caller cannot tell a mistyped path from
  // missing data.
  const std::vector<Case> cases = {
      {a, "b", {"1", "2"}},
      {a, "./b[2]", {"2"}},
      {c, "b", {"3"}},
      {c, "../a/b", {"1", "2"}},
      {c, "//b", {"1", "2", "3"}},
      {a, ".", {"12"}},
      {doc.root(), "soap:Body/r/c/b", {"3"}},
      {a, "missing", {}},
      {a, "count(b)", {}},
      {a, "b[", {}},
      {a, "undeclared:b", {}},
      {nullptr, "b", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_EQ(texts(Soap::findNodes(k.from, k.path)), k.expected);
  }
  // Of several matches, findNode answers the first in document order.
  EXPECT_EQ(kiv::xml::textOf(Soap::findNode(a, "b")), "1");
  // No match is a null pointer here, so the result needs a check before its content is used.
  EXPECT_EQ(Soap::findNode(a, "missing"), nullptr);
}

// ---------------------------------------------------------------- the value type

TEST(SoapValueType, EqualityAndKinds) {
  EXPECT_EQ(SoapValue(int32_t(5)), SoapValue(int32_t(5)));
  // The same number in another kind is not equal; expected values in the tables therefore need the
  // exact integer type.
  EXPECT_NE(SoapValue(int32_t(5)), SoapValue(int64_t(5)));
  EXPECT_NE(SoapValue("5"), SoapValue(int32_t(5)));
  EXPECT_EQ(SoapValue(), SoapValue(SoapNil{}));
  // The order of members is part of a map's value, as it decides the order of the written
  // elements.
  EXPECT_NE(SoapValue(Map{{"a", 1}, {"b", 2}}), SoapValue(Map{{"b", 2}, {"a", 1}}));
  EXPECT_EQ(SoapValue(List{1, "x"}), SoapValue(List{1, "x"}));
  EXPECT_NE(SoapValue(SoapLiteral{"x"}), SoapValue("x"));
  auto p = std::make_shared<Point>(1, 2);
  // Objects are equal only when they are the same object. The next comparison uses equal contents
  // in a second Point and must differ, so two object values from separate readings never match.
  EXPECT_EQ(SoapValue(std::shared_ptr<SoapObject>(p)), SoapValue(std::shared_ptr<SoapObject>(p)));
  EXPECT_NE(SoapValue(std::shared_ptr<SoapObject>(p)),
            SoapValue(std::shared_ptr<SoapObject>(std::make_shared<Point>(1, 2))));

  // An array object counts both as an array and as an object, whereas a plain List is an array
  // only.
  SoapValue array = std::shared_ptr<SoapObject>(std::make_shared<SoapArray>());
  SoapValue point = std::shared_ptr<SoapObject>(p);
  EXPECT_TRUE(Soap::isArray(SoapValue(List{})));
  EXPECT_TRUE(Soap::isArray(array));
  EXPECT_FALSE(Soap::isArray(point));
  EXPECT_FALSE(Soap::isArray(SoapValue(Map{})));
  EXPECT_TRUE(Soap::isObject(point));
  EXPECT_TRUE(Soap::isObject(array));
  // An empty pointer is not an object, though its kind in the value is the object kind.
  EXPECT_FALSE(Soap::isObject(SoapValue(std::shared_ptr<SoapObject>())));
  EXPECT_FALSE(Soap::isObject(SoapValue(List{})));
  EXPECT_EQ(p->description(), "<x>1</x><y>2</y>");
}

TEST(SoapValueType, AnArrayReadsEachElementChildInOrder) {
  auto doc = kiv::xml::Document::parse(std::string("<list") + kNs +
                                       ">\n <i xsi:type=\"xsd:int\">1</i>\n <i>two</i>\n"
                                       " <i xsi:type=\"xsd:boolean\">true</i><!-- note -->\n</list>");
  ASSERT_TRUE(doc);
  SoapArray array;
  // The item put in beforehand shows that initWithNode appends to the array and does not clear it.
  array.items.push_back(std::string("zero"));
  array.initWithNode(doc.root());
  // Each child is read by its own type or as text. The line breaks and the comment between the
  // children add no items.
  EXPECT_EQ(array.items, (List{std::string("zero"), int32_t(1), std::string("two"), true}));
  EXPECT_EQ(array.serialize(), "zero1twotrue");
  // A named array has no element around it: the name is repeated for each item, and an empty array
  // writes nothing at all.
  EXPECT_EQ(array.serialize("i"), "<i>zero</i><i>1</i><i>two</i><i>true</i>");
  EXPECT_EQ(SoapArray().serialize("i"), "");
}

TEST(SoapValueType, ObjectsAnswerThemselvesListsTheirItems) {
  auto array = std::make_shared<SoapArray>(SoapArray{std::string("a"), int32_t(2)});
  // Adds nothing to the base, so it shows the inherited behaviour of object().
  struct Plain : SoapObject {};
  auto plain = std::make_shared<Plain>();
  // For an object held by a shared pointer, the answer shares ownership of that same object and is
  // not a copy.
  SoapValue plainSelf = plain->object();
  ASSERT_TRUE(plainSelf.get<std::shared_ptr<SoapObject>>());
  EXPECT_EQ(plainSelf.get<std::shared_ptr<SoapObject>>()->get(), plain.get());
  Plain onStack;
  // Without an owning shared pointer the value still has the object kind, but the pointer in it is
  // null, so callers have to look at both.
  EXPECT_EQ(onStack.object().get<std::shared_ptr<SoapObject>>()->get(), nullptr);  // nothing can hold it
  // An array overrides this and answers its items as a plain List, so the result no longer refers
  // to the array object.
  EXPECT_EQ(array->object(), SoapValue(List{std::string("a"), int32_t(2)}));
  List plainList{std::string("x")};
  EXPECT_EQ(kiv::SoapList::object(plainList), SoapValue(plainList));
}

TEST(SoapValueType, ArrayInitialisersAndCopies) {
  const SoapValue objects[] = {std::string("a"), int32_t(1), true};
  // The count decides how many are taken, so the third value is left out.
  EXPECT_EQ(SoapArray(objects, 2).items, (List{std::string("a"), int32_t(1)}));
  // A null pointer gives an empty array whatever the count says, and nothing is read through it.
  EXPECT_EQ(SoapArray(nullptr, 3).items, List{});
  EXPECT_EQ((SoapArray{std::string("a"), SoapNil{}}).items, (List{std::string("a"), SoapNil{}}));
  auto roomy = SoapArray::withCapacity(16);
  EXPECT_TRUE(roomy->items.empty());
  // The capacity is only reserved: the array starts empty, and the size is no limit.
  EXPECT_GE(roomy->items.capacity(), 16u);

  auto inner = std::make_shared<SoapArray>(SoapArray{std::string("in")});
  SoapArray outer{std::string("out"), SoapValue(std::shared_ptr<SoapObject>(inner))};
  // The flag tells whether nested array objects are copied as well. Without it both outer arrays
  // hold the same inner one, so a change through either shows in both.
  SoapArray shallow(outer, false);
  SoapArray deep(outer, true);
  auto innerOf = [](const SoapArray& a) {
    return std::dynamic_pointer_cast<SoapArray>(*a.items[1].get<std::shared_ptr<SoapObject>>());
  };
  EXPECT_EQ(innerOf(shallow), inner);  // shared
  ASSERT_NE(innerOf(deep), inner);     // copied
  EXPECT_EQ(innerOf(deep)->items, inner->items);
  // The original is changed after the copying. The deep copy must still have its one item, which
  // equal contents alone would not prove.
  inner->items.push_back(int32_t(9));
  EXPECT_EQ(innerOf(deep)->items.size(), 1u);
  auto copy = outer.copy();
  // The copy has an item list of its own, so growing it leaves the original at two.
  copy->items.push_back(std::string("more"));
  EXPECT_EQ(outer.items.size(), 2u);
  EXPECT_EQ(copy->items.size(), 3u);

  auto doc = kiv::xml::Document::parse(std::string("<l") + kNs + "><i xsi:type=\"xsd:int\">7</i><i>t</i></l>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(SoapArray::newWithNode(doc.root())->items, (List{int32_t(7), std::string("t")}));
  EXPECT_EQ(kiv::SoapList::newWithNode(doc.root()), (List{int32_t(7), std::string("t")}));
  List list{std::string("first")};
  // Like the array's own method, this appends to the list that is passed in, so "first" stays in
  // front.
  kiv::SoapList::initWithNode(list, doc.root());
  EXPECT_EQ(list, (List{std::string("first"), int32_t(7), std::string("t")}));
  EXPECT_EQ(kiv::SoapList::serialize(SoapValue(list)), "first7t");
}

TEST(SoapValueType, AnArchiveKeepsEveryKindAndValue) {
  auto nested = std::make_shared<SoapArray>(SoapArray{std::string("n"), SoapNil{}});
  // The moment ends in 123 ms, so an archive that kept whole seconds only would fail the
  // comparison.
  const phone::Date when = phone::Date(std::chrono::milliseconds(1767323045123));
  // The texts include a control character and a byte that is not valid UTF-8, which XML cannot
  // hold as they are, so the archive has to encode them. The map has "b" twice and out of
  // alphabetical order, so neither repeated names nor the order may be lost. The nested array
  // stands last because the loop below treats it differently.
  SoapArray array{
      SoapNil{},
      std::string("text & <b> \x01 \xff \"q\""),
      std::string(),
      true,
      false,
      int16_t(-7),
      int32_t(std::numeric_limits<int32_t>::min()),
      int64_t(std::numeric_limits<int64_t>::max()),
      0.1f,
      -2.5e300,
      std::numeric_limits<double>::infinity(),
      SoapDecimal{"-12.345"},
      when,
      SoapBytes{std::string("\0\x01\x02\xff", 4)},
      SoapLiteral{"<raw/>"},
      SoapValue(List{std::string("l"), int32_t(1)}),
      SoapValue(Map{{"b", std::string("2")}, {"a", SoapNil{}}, {"b", int32_t(3)}, {"名 \x02", std::string("x")}}),
      SoapValue(std::shared_ptr<SoapObject>(nested)),
  };
  auto text = array.archive();
  ASSERT_TRUE(text);
  auto back = SoapArray::withArchive(*text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->items.size(), array.items.size());
  // The loop stops before the last item. That one is an object, equal only to itself, so its
  // restored copy could never pass this comparison and is checked by its items instead.
  for (size_t i = 0; i + 1 < array.items.size(); ++i) EXPECT_EQ(back->items[i], array.items[i]) << i;
  auto nestedBack = std::dynamic_pointer_cast<SoapArray>(*back->items.back().get<std::shared_ptr<SoapObject>>());
  ASSERT_TRUE(nestedBack);
  EXPECT_NE(nestedBack, nested);
  EXPECT_EQ(nestedBack->items, nested->items);

  // Files and "file:" addresses; another object kind has no archive.
  char folder[] = "/tmp/kiv-archive-XXXXXX";
  // mkdtemp replaces the X characters in place with a unique name, so the folder text has to be a
  // writable array and is right only after this call.
  ASSERT_TRUE(mkdtemp(folder));
  std::string path = std::string(folder) + "/list.archive";
  ASSERT_TRUE(array.writeToFile(path));
  auto fromFile = SoapArray::withContentsOfFile(path);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->items.size(), array.items.size());
  ASSERT_TRUE(SoapArray{int32_t(5)}.writeToURL("file://" + path));
  EXPECT_EQ(SoapArray::withContentsOfURL("file://" + path)->items, List{int32_t(5)});
  // Only file addresses are accepted. The other scheme is refused for writing and for reading.
  EXPECT_FALSE(SoapArray{int32_t(5)}.writeToURL("http://127.0.0.1/list"));
  EXPECT_FALSE(SoapArray::withContentsOfURL("http://127.0.0.1/list"));
  struct Plain : SoapObject {};
  // One item that cannot be archived makes the whole archive fail; it is not left out silently.
  SoapArray unarchivable{SoapValue(std::shared_ptr<SoapObject>(std::make_shared<Plain>()))};
  EXPECT_FALSE(unarchivable.archive());
  // The text is produced before the file is opened for writing, so a failure here must not touch
  // what is already there.
  EXPECT_FALSE(unarchivable.writeToFile(path));
  EXPECT_EQ(SoapArray::withContentsOfFile(path)->items, List{int32_t(5)});  // the old file stays
  // Reading is strict where the SOAP reader is lenient: another version, a number that is not one
  // or an unknown element gives no array at all, never a partial one.
  for (const char* bad : {"", "<list/>", "<SoapArchive version=\"2\"><list/></SoapArchive>",
                          "<SoapArchive version=\"1\"><list><int32>x</int32></list></SoapArchive>",
                          "<SoapArchive version=\"1\"><list><thing/></list></SoapArchive>",
                          // milliseconds beyond the four-digit years
                          "<SoapArchive version=\"1\"><list><date>9223372036854775807</date></list></SoapArchive>"})
    EXPECT_FALSE(SoapArray::withArchive(bad)) << bad;
  EXPECT_FALSE(SoapArray::withContentsOfFile(std::string(folder) + "/missing"));
  // The file goes first, since rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder);
}

TEST(SoapSerialize, TheSharedDateFormatter) {
  const auto& formatter = Soap::dateFormatter();
  // The same address twice shows one shared instance, not a new formatter for each call.
  EXPECT_EQ(&formatter, &Soap::dateFormatter());
  EXPECT_STREQ(formatter.locale(), "en_US");
  EXPECT_STREQ(formatter.dateFormat(), "yyyy-MM-dd'T'HH:mm:ss.SSS");
  EXPECT_TRUE(formatter.isLenient());
  // The zone is set after the formatter was first fetched, so the shared instance has to follow
  // the current zone and must not keep the one it started with.
  TimeZone tz("UTC");
  // Fields may have fewer digits than the pattern, and the last one is a fraction: ".6" means 600
  // ms. Writing fills them up again to the full width.
  auto date = formatter.dateFromString("2026-1-2T3:4:5.6");
  ASSERT_TRUE(date);
  EXPECT_EQ(formatter.stringFromDate(*date), "2026-01-02T03:04:05.600");
  EXPECT_EQ(Soap::getDateString(*date), formatter.stringFromDate(*date));
  EXPECT_FALSE(formatter.dateFromString("2026-01-02"));  // the whole pattern; Soap::dateFromString completes it
  EXPECT_EQ(Soap::dateFromString("2026-01-02"), formatter.dateFromString("2026-01-02T00:00:00.000"));
  // The first and the last moments of the four-digit years, both ways.
  for (const char* text : {"0001-01-01T00:00:00.000", "9999-12-31T23:59:59.999"}) {
    // The formatter must cover both ends of the year range without an overflow or a shift of the
    // text.
    auto edge = formatter.dateFromString(text);
    ASSERT_TRUE(edge) << text;
    EXPECT_EQ(formatter.stringFromDate(*edge), text);
  }
  // The range has 3,652,059 days of 86,400,000 ms, which makes 315,537,897,600,000; the last
  // moment is one less. Counting a leap day too many or too few would be off by a whole day.
  EXPECT_EQ(*Soap::dateFromString("9999-12-31T23:59:59.999") - *Soap::dateFromString("0001-01-01"),
            std::chrono::milliseconds(315537897599999LL));
}

}  // namespace

// A fault's and an error's texts come from the peer; with logging on they are
// printed with their control characters escaped, as the log writes them.
TEST(SoapRequestLogging, PeerTextsArePrintedWithTheirControlsEscaped) {
  // The test calls the two handlers itself and never sends the request, so nothing has to listen
  // at this address.
  kiv::SoapService service("http://127.0.0.1:1/");
  // The handlers print only with logging on, so without this line the searches for the escaped
  // texts would find nothing.
  service.logging = true;
  auto request = kiv::SoapRequest::create(nullptr, std::nullopt, service, std::nullopt, "<x/>",
                                          kiv::SoapRequest::ResultKind::Text);
  auto fault = std::make_shared<kiv::SoapFault>();
  fault->hasFault = true;
  fault->faultCode = "Server";
  // The escape byte, 0x1b, starts terminal control sequences; printed raw, this one would clear
  // the screen of whoever reads the output.
  fault->faultString = "bad\x1b[2Jthing";
  auto error = std::make_shared<kiv::Error>(kiv::Error{"Varnel", -1, "lost\x1b]0;title\x07"});
  // The capture has to start before the handlers run and is ended before the checks, so that their
  // own failure messages still reach the terminal.
  testing::internal::CaptureStderr();
  request->handleFault(fault);
  request->handleError(error);
  std::string printed = testing::internal::GetCapturedStderr();
  // Neither raw byte may be left in the output. The searches after it then ask for the visible
  // form, a backslash followed by x1b or x07, so the text must be escaped and not just dropped.
  EXPECT_EQ(printed.find('\x1b'), std::string::npos) << printed;
  EXPECT_EQ(printed.find('\x07'), std::string::npos) << printed;
  EXPECT_NE(printed.find("bad\\x1b[2Jthing"), std::string::npos) << printed;
  EXPECT_NE(printed.find("lost\\x1b]0;title\\x07"), std::string::npos) << printed;
}
