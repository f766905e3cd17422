// The closed class registry, and the callback registry: its synchronisation
// (reply documents written here, no network), its reads and running the
// hooks of an event.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"

#include <stdexcept>

#include "KivSDK/core/ClassRegistry.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/CallbackModel.h"
#include "KivSDK/data/VersionModel.h"
#include "KivSDK/user/UserModel.h"
#include "support/kiv_fixture.h"

using kiv::ClassRegistry;
using kiv::Global;
using kiv::SoapResult;

namespace {

// ---- the class registry ----

struct Shape {
  virtual ~Shape() = default;
  virtual std::string name() const = 0;
};
struct Circle : Shape {
  std::string name() const override { return "circle"; }
};
struct Square : Shape {
  std::string name() const override { return "square"; }
};
// Declaring this constructor removes the default one, so a registry that creates objects without
// arguments cannot make it.
struct NeedsArgument : Shape {
  explicit NeedsArgument(int) {}
  std::string name() const override { return "?"; }
};
// The virtual destructor makes the type polymorphic, which the dynamic cast to Dog in the test
// needs.
struct Animal {
  virtual ~Animal() = default;
};
struct Dog : Animal {};

// True when the call compiles for the pair. registerClass must therefore turn types away in its
// declaration; a check inside its body would not make this false.
template <class B, class T>
concept Registrable = requires(std::string n) { ClassRegistry<B>::template registerClass<T>(n); };
static_assert(Registrable<Shape, Circle>);
static_assert(!Registrable<Shape, Dog>);            // not of the registry's base
static_assert(!Registrable<Shape, NeedsArgument>);  // no plain creation

TEST(ClassRegistryTest, CreatesOnlyWhatWasRegisteredUnderItsFirstName) {
  // Registered once per process, as start-up code does (the test may repeat).
  static const bool circle = ClassRegistry<Shape>::registerClass<Circle>("Circle");
  static const bool square = ClassRegistry<Shape>::registerClass<Square>("Square");
  // The shapes already use this name, yet the registration succeeds because it goes to the
  // registry of another base.
  static const bool dog = ClassRegistry<Animal>::registerClass<Dog>("Circle");
  EXPECT_TRUE(circle && square && dog);
  EXPECT_FALSE(ClassRegistry<Shape>::create("Triangle"));

  auto a = ClassRegistry<Shape>::create("Circle");
  auto b = ClassRegistry<Shape>::create("Circle");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name(), "circle");
  EXPECT_NE(a, b);  // a new object each time
  EXPECT_EQ(ClassRegistry<Shape>::create("Square")->name(), "square");

  // A taken name keeps its class; an empty name is never registered.
  EXPECT_FALSE(ClassRegistry<Shape>::registerClass<Square>("Circle"));
  // Checked again after the refused registration: returning false is not enough, the stored class
  // must also be unchanged.
  EXPECT_EQ(ClassRegistry<Shape>::create("Circle")->name(), "circle");
  EXPECT_FALSE(ClassRegistry<Shape>::registerClass<Square>(""));
  EXPECT_FALSE(ClassRegistry<Shape>::create(""));

  // Names are exact, and each base has its own registry.
  for (const char* name : {"circle", "Circle ", "Shape", "Dog", "std::string"})
    EXPECT_FALSE(ClassRegistry<Shape>::create(name)) << name;
  // Square exists for shapes only, so asking the animals for it gives null.
  EXPECT_FALSE(ClassRegistry<Animal>::create("Square"));
  EXPECT_TRUE(std::dynamic_pointer_cast<Dog>(ClassRegistry<Animal>::create("Circle")));
  EXPECT_EQ(ClassRegistry<Shape>::create("Circle")->name(), "circle");
  EXPECT_TRUE(ClassRegistry<Shape>::isRegistered("Square"));
  EXPECT_FALSE(ClassRegistry<Shape>::isRegistered("Triangle"));
}

// ---- hooks of the tests ----

struct HookCall {
  std::string hook;
  std::shared_ptr<const kiv::UserModel> user;
};
// The registry creates hooks without arguments, so they cannot be given a fixture to report to.
// This shared list takes its place, and it is emptied around each test.
std::vector<HookCall>& hookCalls() {
  static std::vector<HookCall> calls;
  return calls;
}
struct FirstHook : kiv::CallbackHook {
  void handle(const std::shared_ptr<const kiv::UserModel>& user) override { hookCalls().push_back({"FirstHook", user}); }
};
struct SecondHook : kiv::CallbackHook {
  void handle(const std::shared_ptr<const kiv::UserModel>& user) override { hookCalls().push_back({"SecondHook", user}); }
};
// Notes its call before throwing, so a test can tell a hook that ran and failed from one that was
// skipped.
struct ThrowingHook : kiv::CallbackHook {
  void handle(const std::shared_ptr<const kiv::UserModel>& user) override {
    hookCalls().push_back({"ThrowingHook", user});
    throw std::runtime_error("hook broke");
  }
};

// The second argument goes inside the Header, which is where the tests place a Fault.
std::string replyDoc(const std::string& service, const std::string& header = "") {
  return "<Root><Header><Time>2026-01-02 03:04:05</Time><ServCode>iphone_callbackItem</ServCode>" + header +
         "</Header><Body><service>" + service + "</service></Body></Root>";
}
// The values are pasted in without escaping, so they must already be valid XML text. An
// apostrophe, as in "it's", is valid there.
std::string item(const std::string& id, const std::string& target, const std::string& type, const std::string& cls) {
  return "<item><recordId>" + id + "</recordId><targetId>" + target + "</targetId><targetType>" + type +
         "</targetType><className>" + cls + "</className></item>";
}

class CallbackTest : public testsupport::KivTest {
 protected:
  // The results are not checked: in a repeated run the names are already taken, registration
  // answers false and the first classes stay in place.
  static void SetUpTestSuite() {
    ClassRegistry<kiv::CallbackHook>::registerClass<FirstHook>("FirstHook");
    ClassRegistry<kiv::CallbackHook>::registerClass<SecondHook>("SecondHook");
    ClassRegistry<kiv::CallbackHook>::registerClass<ThrowingHook>("ThrowingHook");
  }
  // The base fixture comes first, then the global data and then the database, which every helper
  // below reaches through Global::DB().
  void SetUp() override {
    KivTest::SetUp();
    hookCalls().clear();
    kiv::ConfigInitialize c;
    c.initGlobalData(1);
    c.initDatabase(1);
    ASSERT_TRUE(Global::DB());
  }
  void TearDown() override {
    hookCalls().clear();
    KivTest::TearDown();
  }

  // Opens and closes the database itself, as stored() does, so a later check that it is closed
  // concerns the code under test.
  void exec(const std::string& sql) {
    auto db = Global::DB();
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execute(sql)) << sql << ": " << db->lastErrorMessage();
    db->close();
  }
  // The registry as stored, "recordId|targetId|targetType|className" a row.
  std::vector<std::string> stored() {
    // Sorting by rowid gives the rows in the order they were inserted, which is what the tests on
    // reply order compare. The rows are read after close(), so the result has to hold them itself.
    auto db = Global::DB();
    EXPECT_TRUE(db->open());
    auto result = db->query("SELECT * FROM KIV_CL_CALLBACK ORDER BY rowid");
    db->close();
    std::vector<std::string> out;
    for (auto& r : result.value())
      out.push_back(r["recordId"] + "|" + r["targetId"] + "|" + r["targetType"] + "|" + r["className"]);
    return out;
  }
  // Fills the table by the same route as a server reply, so it replaces what was there: two calls
  // do not add up.
  void storeRegistry(const std::string& items) {
    kiv::CallbackBO bo;
    ASSERT_TRUE(bo.invokeServerHandler(SoapResult(replyDoc(items))));
  }
  std::vector<std::string> hooksRun() const {
    std::vector<std::string> out;
    for (const auto& c : hookCalls()) out.push_back(c.hook);
    return out;
  }
  // The password is a word found in no other field, so a search of the log for it can only hit a
  // leaked password.
  static std::shared_ptr<kiv::UserModel> aUser() {
    auto u = std::make_shared<kiv::UserModel>();
    u->userId = "u1";
    u->loginName = "zhang";
    u->userName = "张三";
    u->password = "secret";
    u->mobilePhone = "13800000000";
    return u;
  }
};

TEST_F(CallbackTest, AReplyReplacesTheRegistryInReplyOrder) {
  // Two rows are stored first, so the test can tell replacing from adding.
  storeRegistry(item("old1", "logoutAccount", "02", "FirstHook") + item("old2", "clearAccount", "02", "SecondHook"));
  kiv::CallbackBO bo;
  EXPECT_TRUE(bo.invokeServerHandler(SoapResult(replyDoc(
      item("r2", "clearAccount", "02", "SecondHook") +
      // the last child of a name wins; a missing child is stored empty
      "<item><recordId>r1</recordId><targetId>logoutAccount</targetId><className>A</className>"
      "<className>B</className></item>"))));
  // r2 stays ahead of r1 because the order is that of the reply, not of the ids. The gap between
  // two bars is the missing targetType, and B is the later of the two class names.
  EXPECT_EQ(stored(), (std::vector<std::string>{"r2|clearAccount|02|SecondHook", "r1|logoutAccount||B"}));
  EXPECT_FALSE(Global::DB()->isOpen());
}

TEST_F(CallbackTest, OutcomesOfASynchronisation) {
  auto soapFault = std::make_shared<kiv::SoapFault>();
  soapFault->faultString = "boom";
  soapFault->hasFault = true;
  const std::string headerFault = "<Fault><faultCode>E1</faultCode><faultDesc>refused</faultDesc></Fault>";
  // The answer and the effect on the table are separate: a reply without a body is answered with
  // true and still leaves the rows alone.
  struct Case {
    const char* name;
    SoapResult reply;
    bool answer;
    bool emptied;
  };
  // A service element is taken as the complete list, so an empty one deletes everything. A reply
  // with a Header but no service element says nothing about the list and keeps it. The portal page
  // is well-formed XML, so only its missing Root and Header tell it from such a harmless reply.
  const Case cases[] = {
      {"a body that lists no item empties the registry", replyDoc(""), true, true},
      {"a body of other elements lists no item either", replyDoc("<row/>"), true, true},
      {"no body keeps it", std::string("<Root><Header><Time>t</Time></Header></Root>"), true, false},
      {"a Body without service keeps it", std::string("<Root><Header/><Body/></Root>"), true, false},
      {"empty text fails and keeps it", std::string(), false, false},
      {"a text that is not XML fails and keeps it", std::string("garbage <<"), false, false},
      {"a portal's page fails and keeps it", std::string("<html><body><p>Sign in to the Wi-Fi</p></body></html>"),
       false, false},
      {"a Root without Header fails and keeps it", std::string("<Root><Body><service/></Body></Root>"), false,
       false},
      {"a header Fault fails and keeps it", replyDoc("", headerFault), false, false},
      {"a header Fault with items fails and keeps it", replyDoc(item("n", "x", "02", "FirstHook"), headerFault), false,
       false},
      {"an error object fails", std::make_shared<kiv::Error>(kiv::Error{"Varnel", 400, "no network"}), false, false},
      {"a SOAP fault fails", soapFault, false, false},
      {"nothing fails", std::monostate(), false, false},
  };
  const std::string registry = item("k1", "logoutAccount", "02", "FirstHook");
  for (const auto& c : cases) {
    // Each case starts from one stored row. Without refilling, a case that follows an emptying one
    // would have nothing to keep, and the two outcomes would look the same.
    exec("DELETE FROM KIV_CL_CALLBACK");
    storeRegistry(registry);
    const auto before = stored();
    kiv::CallbackBO bo;
    EXPECT_EQ(bo.invokeServerHandler(c.reply), c.answer) << c.name;
    EXPECT_EQ(stored(), c.emptied ? std::vector<std::string>{} : before) << c.name;
  }
}

TEST_F(CallbackTest, AFailingInsertRollsTheRegistryBack) {
  storeRegistry(item("k1", "logoutAccount", "02", "FirstHook"));
  const auto before = stored();
  // The trigger refuses the second of three inserts, when the old row is already deleted and n1 is
  // already written. The table equals its earlier state only if the deletion and that insert are
  // both undone, so they must share one transaction.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON KIV_CL_CALLBACK WHEN NEW.recordId = 'bad' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  kiv::CallbackBO bo;
  EXPECT_FALSE(bo.invokeServerHandler(
      SoapResult(replyDoc(item("n1", "a", "02", "X") + item("bad", "a", "02", "Y") + item("n3", "a", "02", "Z")))));
  EXPECT_EQ(stored(), before);
  EXPECT_NE(logText().find("sql error"), std::string::npos);
}

TEST_F(CallbackTest, ADatabaseThatDoesNotOpenFailsTheSetAndRunsNoHook) {
  // The parent directory does not exist and SQLite creates only the file, never a directory, so
  // opening fails.
  Global::setDB(std::make_shared<kiv::SqlDataManager>((data.path() / "missing" / "none.sqlite").string()));
  kiv::CallbackBO bo;
  EXPECT_FALSE(bo.invokeServerHandler(SoapResult(replyDoc(item("k1", "logoutAccount", "02", "FirstHook")))));
  EXPECT_TRUE(bo.invokeServerHandler(SoapResult(std::string("<Root><Header/></Root>"))));  // nothing to store
  // No value means that the registry could not be read, which differs from an empty list for an
  // event without hooks.
  EXPECT_FALSE(bo.find("logoutAccount", "02").has_value());
  bo.runEvent("logoutAccount", "02", aUser());
  EXPECT_TRUE(hookCalls().empty());
  // The operations on single records report the same condition as false or null.
  kiv::CallbackModel m;
  m.recordId = "k1";
  EXPECT_FALSE(bo.add(m));
  EXPECT_FALSE(bo.update(m));
  EXPECT_FALSE(bo.deleteData("k1"));
  EXPECT_FALSE(bo.getData("k1"));
}

TEST_F(CallbackTest, FindAnswersTheNamesOfOneEventAndTypeInTableOrder) {
  // Rows 1 and 4 match the first query. Row 2 differs in type only and row 3 in target only, so
  // both columns have to be compared.
  storeRegistry(item("1", "logoutAccount", "02", "SecondHook") + item("2", "logoutAccount", "01", "TypeOne") +
                item("3", "clearAccount", "02", "Clear") + item("4", "logoutAccount", "02", "FirstHook") +
                item("5", "it's", "02", "Quoted"));
  kiv::CallbackBO bo;
  // SecondHook comes first because its row does; sorting by name would turn the two round.
  EXPECT_EQ(bo.find("logoutAccount", "02").value(), (std::vector<std::string>{"SecondHook", "FirstHook"}));
  EXPECT_EQ(bo.find("logoutAccount", "01").value(), (std::vector<std::string>{"TypeOne"}));
  // The apostrophe would end an SQL string literal if the value were pasted in bare, so this finds
  // the row only when the value is bound or escaped.
  EXPECT_EQ(bo.find("it's", "02").value(), (std::vector<std::string>{"Quoted"}));
  // No matching row is a successful read: value() must be there and the list in it empty.
  EXPECT_TRUE(bo.find("logoutAccount", "03").value().empty());
  EXPECT_TRUE(bo.find("login", "02").value().empty());
  EXPECT_FALSE(Global::DB()->isOpen());
}

TEST_F(CallbackTest, AQueryErrorIsNothingAndLoggedAtDebugLevel) {
  // Raised before the query so that the debug line is written at all.
  Global::setDebugLevel(2);
  // The database still opens without the table, so it is the query that fails here and not the
  // opening as in the test above.
  exec("DROP TABLE KIV_CL_CALLBACK");
  kiv::CallbackBO bo;
  EXPECT_FALSE(bo.find("logoutAccount", "02").has_value());
  EXPECT_NE(logText().find("DEBUG※0※db query error※"), std::string::npos) << logText();
  // An unreadable registry is treated as one without hooks: the event ends quietly and nothing is
  // thrown at the caller.
  bo.runEvent("logoutAccount", "02", aUser());
  EXPECT_TRUE(hookCalls().empty());
}

TEST_F(CallbackTest, AnEventRunsOnlyRegisteredHooksInTableOrderWithoutThePassword) {
  // Five rows belong to this event, 1, 3, 4, 5 and 7. Rows 3 and 7 name no registered hook, which
  // leaves three to run.
  storeRegistry(item("1", "logoutAccount", "02", "SecondHook") + item("2", "logoutAccount", "01", "FirstHook") +
                item("3", "logoutAccount", "02", "NoSuchHook") + item("4", "logoutAccount", "02", "ThrowingHook") +
                item("5", "logoutAccount", "02", "FirstHook") + item("6", "clearAccount", "02", "SecondHook") +
                item("7", "logoutAccount", "02", "CallbackBO"));
  auto user = aUser();
  kiv::CallbackBO bo;
  bo.runEvent(kiv::kCallbackLogoutAccount, kiv::kCallbackAccountType, user);

  // The type-"01" and clearAccount rows are not this event; the unknown
  // names are skipped and a throwing hook does not stop the ones after it.
  EXPECT_EQ(hooksRun(), (std::vector<std::string>{"SecondHook", "ThrowingHook", "FirstHook"}));
  for (const auto& call : hookCalls()) {
    ASSERT_TRUE(call.user) << call.hook;
    EXPECT_EQ(call.user->password, "") << call.hook;
    // The expected record is the caller's with only the password cleared, so the comparison also
    // shows that no other field was lost.
    auto expected = *user;
    expected.password.clear();
    EXPECT_EQ(call.user->dictionary(), expected.dictionary()) << call.hook;
    // The hook must get a separate object, since clearing the password in the caller's own record
    // would destroy it there.
    EXPECT_NE(call.user.get(), user.get());
  }
  EXPECT_EQ(user->password, "secret");  // the caller's record is untouched

  std::string log = logText();
  EXPECT_NE(log.find("NoSuchHook"), std::string::npos) << log;
  EXPECT_NE(log.find("hook broke"), std::string::npos) << log;
  // A business object's name is not a hook: nothing outside the hook registry is created.
  EXPECT_NE(log.find("\"CallbackBO\""), std::string::npos) << log;
  // Looked for after an unknown name and a throwing hook have been logged, so the messages for
  // failures are covered too.
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

TEST_F(CallbackTest, AnEventWithoutAUserOrWithoutRegistrations) {
  storeRegistry(item("1", "clearAccount", "02", "FirstHook"));
  kiv::CallbackBO bo;
  // The only row is for clearAccount, so this event finds nothing and runs nothing.
  bo.runEvent(kiv::kCallbackLogoutAccount, kiv::kCallbackAccountType, aUser());
  EXPECT_TRUE(hookCalls().empty());
  // A missing user does not stop the event. The hook runs with a null pointer, so each hook has to
  // cope with one.
  bo.runEvent(kiv::kCallbackClearAccount, kiv::kCallbackAccountType, nullptr);
  // Asserted, because the next line reads the first entry.
  ASSERT_EQ(hooksRun(), (std::vector<std::string>{"FirstHook"}));
  EXPECT_FALSE(hookCalls()[0].user);
}

TEST_F(CallbackTest, TheParserLogsTheItemsAndKnowsABodyFromNone) {
  Global::setDebugLevel(2);
  // The foreign element between the two items is passed over and does not end the list, so the
  // item after it is still read.
  auto parser = kiv::ResponseParser::parse<kiv::CallbackParser>(
      replyDoc(item("1", "a", "02", "X") + "<other/>" + item("2", "b", "02", "Y")));
  ASSERT_TRUE(parser->callbackItemArray);
  ASSERT_EQ(parser->callbackItemArray->size(), 2u);
  EXPECT_EQ(parser->callbackItemArray->at(1)->recordId.value_or(""), "2");
  EXPECT_NE(logText().find("item Name:2,item"), std::string::npos) << logText();

  // Present but empty and absent are different results: the first makes a synchronisation empty
  // the table, the second makes it keep the rows. A parser that has read nothing starts as absent.
  EXPECT_TRUE(kiv::ResponseParser::parse<kiv::CallbackParser>(replyDoc(""))->callbackItemArray.value().empty());
  EXPECT_FALSE(kiv::ResponseParser::parse<kiv::CallbackParser>(std::string("<Root/>"))->callbackItemArray);
  EXPECT_FALSE(kiv::CallbackParser().callbackItemArray);
}

TEST_F(CallbackTest, LocalOperationsByRecordId) {
  kiv::CallbackBO bo;
  kiv::CallbackModel m;
  m.recordId = "k1";
  m.targetId = "logoutAccount";
  m.targetType = "02";
  m.className = "FirstHook";
  ASSERT_TRUE(bo.add(m));
  // Only the class name changes while recordId stays, so the update must find the row by its id
  // and store the new name there.
  m.className = "SecondHook";
  ASSERT_TRUE(bo.update(m));
  auto got = std::dynamic_pointer_cast<kiv::CallbackModel>(bo.getData("k1"));
  ASSERT_TRUE(got);
  // Comparing the dictionaries covers all stored fields at once, with the changed class name among
  // them.
  EXPECT_EQ(got->dictionary(), m.dictionary());
  EXPECT_TRUE(bo.deleteData("k1"));
  // A record that is gone is read back as null, the same answer as when the database does not
  // open.
  EXPECT_FALSE(bo.getData("k1"));
  EXPECT_TRUE(bo.dao());
}

TEST_F(CallbackTest, WithoutAReplyTheFetchFailsAndTheRegistryStays) {
  storeRegistry(item("k1", "logoutAccount", "02", "FirstHook"));
  // Taken while the registry holds a row, so a fetch that emptied the table before it had a reply
  // would be noticed.
  const auto before = stored();
  phone::setNetworkKindOverride(phone::NetworkKind::None);
  // The blocking send goes ahead without a network: no server may answer, not
  // even a test back office that a run of the client left on the default port.
  kiv::Global::setServiceIP("http://127.0.0.1:1");
  kiv::CallbackBO bo;
  auto version = std::make_shared<kiv::VersionModel>();
  version->updateTime = "2026-01-01 00:00:00";
  EXPECT_FALSE(bo.upgrade(version, nullptr));
  // A missing version is answered with false as well, and the check below covers the table after
  // both calls.
  EXPECT_FALSE(bo.upgrade(nullptr, nullptr));
  EXPECT_EQ(stored(), before);
}

}  // namespace
