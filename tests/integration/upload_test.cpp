// The multipart upload against the test back office.
#include <gtest/gtest.h>

#include "KivSDK/Utility/Codec.h"
#include "KivSDK/Utility/Network/HttpCaller.h"
#include "KivSDK/core/ConfigInitialize.h"
#include "KivSDK/user/UserModel.h"
#include "support/backoffice_fixture.h"

using testsupport::Json;

namespace {

// Sends files through HttpCaller as a multipart form and checks the bytes sent, the file stored,
// the form fields and how the outcome is reported. A caller is created with a target, an operation
// name and form fields, is then given its files, and asyncUpload() starts the transfer. The answer
// reaches the target later through the main run loop, under the named operation or under
// kHandleError. This target collects both kinds, so a test can wait for either and then inspect
// what came.
struct UploadTarget : kiv::SoapTarget {
  std::vector<std::string> answers;
  std::vector<std::shared_ptr<kiv::Error>> errors;
  // With hearsErrors false no error operation is registered, which gives a target that cannot be
  // told about failures. The handlers capture this, so the object must stay at one address; the
  // tests keep it in a shared_ptr.
  explicit UploadTarget(bool hearsErrors = true) {
    registerOperation("uploaded", [this](const kiv::SoapResult& r) { answers.push_back(*kiv::replyText(r)); });
    if (hearsErrors)
      registerOperation(kiv::kHandleError, [this](const kiv::SoapResult& r) { errors.push_back(kiv::errorOf(r)); });
  }
};

class UploadTest : public testsupport::BackOfficeTest {
 protected:
  // The base goes first because data comes from it. The ※ takes three bytes in UTF-8, so this
  // entry has 12 characters but 14 bytes, and a size counted in characters would show up as wrong.
  void SetUp() override {
    BackOfficeTest::SetUp();
    log = data.path() / "2013-05-01.log";
    phone::writeFileAtomically(log, "1※entry one\n", std::filesystem::perms::owner_all);
  }
  // Also returns when the time limit runs out, so callers check the number of answers or errors
  // afterwards.
  void wait(const std::shared_ptr<UploadTarget>& t) {
    phone::RunLoop::main().runUntil([&] { return !t->answers.empty() || !t->errors.empty(); }, 30);
  }
  std::filesystem::path log;
};

TEST_F(UploadTest, TheExactBodyIsSentAndTheFileIsStored) {
  auto target = std::make_shared<UploadTarget>();
  // The ANDROID given here is replaced: the body below carries IPHONE.
  auto caller = kiv::HttpCaller::create(target, std::string("uploaded"), {{"tag", "log"}, {"clientType", "ANDROID"}});
  caller->setUploadFile(log.string());
  // A file that does not exist is left out of the form and does not stop the upload; the expected
  // body has one file part.
  caller->setUploadFile((data.path() / "missing.log").string());
  // A fixed boundary makes the whole body predictable, so it can be compared byte for byte.
  caller->setBoundary("BOUNDARY-1");
  kiv::Global::resetTraffic();
  caller->asyncUpload();
  wait(target);
  ASSERT_EQ(target->answers.size(), 1u);
  // The fields stand in name order: clientType, loginName, tag, userName. With nobody signed in,
  // both user fields read System.
  const std::string expected =
      "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"clientType\"\r\n"
      "Content-Type: text/plain;charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nIPHONE\r\n"
      "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"loginName\"\r\n"
      "Content-Type: text/plain;charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nSystem\r\n"
      "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"tag\"\r\n"
      "Content-Type: text/plain;charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nlog\r\n"
      "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"userName\"\r\n"
      "Content-Type: text/plain;charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nSystem\r\n"
      "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"file\";filename=\"2013-05-01.log\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n1※entry one\n\r\n"
      "\r\n--BOUNDARY-1--\r\n";
  Json req = lastRequest();
  EXPECT_EQ(kiv::codec::base64Decode(req["upload"]["bodyBase64"].string), expected);
  std::map<std::string, std::string> headers;
  for (const auto& h : req["headers"].array) headers[h[0].string] = h[1].string;
  EXPECT_EQ(headers["Charsert"], "UTF-8");
  EXPECT_EQ(headers["Content-Type"], "multipart/form-data; boundary=BOUNDARY-1");
  // The upward counter covers the body without the headers, and the downward one the answer text.
  EXPECT_EQ(kiv::Global::upTrafficdata(), static_cast<long long>(expected.size()));
  EXPECT_EQ(kiv::Global::downTrafficdata(), static_cast<long long>(target->answers[0].size()));
  const Json& file = req["upload"]["files"][0];
  auto stored = phone::readFile(file["path"].string);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, "1※entry one\n\r\n");  // the form's extra line stays with the last part
}

TEST_F(UploadTest, TheUserFieldsComeFromTheSignedInUser) {
  auto user = std::make_shared<kiv::UserModel>();
  user->loginName = "zhang3";
  user->userName = "张三";
  kiv::Global::setUser(user);
  // No target is needed, because setBody() only builds the form and nothing is sent.
  auto caller = kiv::HttpCaller::create(nullptr, std::nullopt, {{"userName", "other"}});
  caller->setBody();
  EXPECT_EQ(caller->params().at("loginName"), "zhang3");
  EXPECT_EQ(caller->params().at("userName"), "张三");
  // The user object is shared with Global, so the next setBody() sees the cleared name. The user
  // fields are worked out anew on each call, which is how the field set by the first call
  // disappears.
  user->userName.clear();
  caller->setBody();
  EXPECT_FALSE(caller->params().count("userName"));  // a user without a name drops the field
}

TEST_F(UploadTest, NamesCannotBreakTheForm) {
  // A quote would end the quoted name and a line break would start a new header, so both are
  // written as percent codes: the quote as %22, CR as %0D and LF as %0A. File names get the same
  // treatment.
  auto caller = kiv::HttpCaller::create(nullptr, std::nullopt, {{"a\"\r\nX-Evil: 1", "v"}});
  auto evil = data.path() / "we\"ird\nname.log";
  phone::writeFileAtomically(evil, "x", std::filesystem::perms::owner_all);
  caller->setUploadFile(evil.string());
  caller->setBoundary("B");
  caller->setBody();
  const std::string& body = caller->request().body;
  EXPECT_NE(body.find("name=\"a%22%0D%0AX-Evil: 1\""), std::string::npos);
  EXPECT_NE(body.find("filename=\"we%22ird%0Aname.log\""), std::string::npos);
}

TEST_F(UploadTest, AnHttpErrorIsAFailureAndIsLogged) {
  ASSERT_TRUE(server->control("{\"code\": \"upload\", \"mode\": \"http_error\", \"status\": 500}"));
  auto target = std::make_shared<UploadTarget>();
  auto caller = kiv::HttpCaller::create(target, std::string("uploaded"), {{"tag", "log"}});
  caller->setUploadFile(log.string());
  caller->asyncUpload();
  wait(target);
  EXPECT_TRUE(target->answers.empty());
  ASSERT_EQ(target->errors.size(), 1u);
  EXPECT_EQ(target->errors[0]->domain, "HttpCaller");
  // The HTTP status becomes the error code, although an answer did arrive from the server.
  EXPECT_EQ(target->errors[0]->code, 500);
  EXPECT_NE(logText().find("※upload Failed※"), std::string::npos);
}

TEST_F(UploadTest, FailuresReachOnlyATargetThatHearsThemButAreAlwaysLogged) {
  // An address that is not HTTP fails inside asyncUpload() itself, so the log can be checked
  // without running the loop.
  kiv::Global::setServiceIP(std::string("ftp://127.0.0.1"));
  auto deaf = std::make_shared<UploadTarget>(false);
  auto caller = kiv::HttpCaller::create(deaf, std::string("uploaded"), {});
  caller->asyncUpload();
  EXPECT_TRUE(deaf->errors.empty());
  EXPECT_NE(logText().find("Could not create connection"), std::string::npos);

  kiv::Global::setServiceIP(std::string("http://127.0.0.1:1"));
  auto target = std::make_shared<UploadTarget>();
  // The test keeps no reference to this caller, so the upload has to keep itself alive until the
  // outcome is delivered.
  kiv::HttpCaller::create(target, std::string("uploaded"), {})->asyncUpload();
  wait(target);
  ASSERT_EQ(target->errors.size(), 1u);
  EXPECT_EQ(target->errors[0]->code, phone::kHttpErrorCannotConnect);
}

// The target and its operation can be read and replaced before the upload
// starts; the answer goes to the one set last, and the target is let go.
TEST_F(UploadTest, TheTargetAndItsOperationAreAccessors) {
  auto first = std::make_shared<UploadTarget>();
  auto caller = kiv::HttpCaller::create(first, std::string("uploaded"), {{"tag", "log"}});
  EXPECT_EQ(caller->handler(), first);
  EXPECT_EQ(caller->action().value_or(""), "uploaded");
  // Writes into a vector owned by the test, because this target is destroyed before the end and
  // its answers are still needed then.
  struct Other : kiv::SoapTarget {
    std::vector<std::string>* answers;
    explicit Other(std::vector<std::string>* a) : answers(a) {
      registerOperation("done", [this](const kiv::SoapResult& r) { answers->push_back(*kiv::replyText(r)); });
    }
  };
  std::vector<std::string> answers;
  auto other = std::make_shared<Other>(&answers);
  std::weak_ptr<Other> watch = other;
  caller->setHandler(other);
  caller->setAction(std::string("done"));
  EXPECT_EQ(caller->handler(), other);
  EXPECT_EQ(caller->action().value_or(""), "done");
  other.reset();  // the caller holds it until the outcome
  EXPECT_FALSE(watch.expired());
  caller->setUploadFile(log.string());
  caller->asyncUpload();
  phone::RunLoop::main().runUntil([&] { return !answers.empty(); }, 30);
  EXPECT_EQ(answers.size(), 1u);
  EXPECT_TRUE(first->answers.empty());
  // Lets the loop finish the work that follows the answer, in which the caller releases its
  // target.
  phone::RunLoop::main().runFor(0.05);
  EXPECT_FALSE(caller->handler());
  EXPECT_TRUE(watch.expired());
}

}  // namespace
