/*
 * Builds a multipart POST from text fields and files, sends it and reports the outcome to a
 * target. After create, the caller adds file paths and then starts one of the two uploads, which
 * build the body themselves. In the asynchronous one the connection calls back into this object:
 * the response sets the status, chunks collect in receivedData_, and the finish or failure
 * callback informs the target and then lets it go. The synchronous one blocks until the answer is
 * there, only prints it and does not call the target.
 */
#include "KivSDK/Utility/Network/HttpCaller.h"

#include <cstdio>
#include <filesystem>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"
#include "platform/foundation/files.h"

namespace kiv {

namespace {
constexpr const char* kCRLF = "\r\n";
}

std::shared_ptr<HttpCaller> HttpCaller::create(std::shared_ptr<SoapTarget> target, std::optional<std::string> action,
                                               const std::map<std::string, std::string>& params) {
  // The constructor is private, so make_shared cannot be used. The object must live in a
  // shared_ptr because asyncUpload and the callbacks call shared_from_this.
  std::shared_ptr<HttpCaller> c(new HttpCaller());
  c->handler_ = std::move(target);
  c->action_ = std::move(action);
  c->params_ = params;
  c->request_.url = Global::getUploadUrl();
  return c;
}

void HttpCaller::setUploadFile(const std::string& path) {
  std::fprintf(stderr, "filePath:%s\n", path.c_str());
  filePathArray_.push_back(path);
}

std::string HttpCaller::quoteSafe(const std::string& text) {
  // As browsers encode form names: the quote and line breaks become escapes.
  std::string out;
  // Working byte by byte is fine for UTF-8, whose multi-byte characters contain none of these
  // three bytes. The name a"b.png becomes a%22b.png.
  for (char c : text) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

void HttpCaller::setBody() {
  request_.method = "POST";
  request_.url = Global::getUploadUrl();
  // The boundary must not occur inside a part; a fresh UUID makes that very unlikely.
  std::string boundary = boundary_.empty() ? CommonUtil::makeUUID() : boundary_;
  request_.headers = {{"connection", "keep-alive"},
                      {"Charsert", "UTF-8"},
                      {"Content-Type", "multipart/form-data; boundary=" + boundary}};
  auto user = Global::user();
  // An absent or empty value removes the field, including one of the same name that the caller
  // passed in.
  auto setField = [&](const char* key, const std::optional<std::string>& value) {
    if (value && !value->empty()) params_[key] = *value;
    else params_.erase(key);
  };
  setField("loginName", user ? user->loginName : std::string("System"));
  setField("userName", user ? user->userName : std::string("System"));
  params_["clientType"] = "IPHONE";

  std::string body;
  // The map is sorted by name, so the order of the parts does not depend on the order in which
  // fields were added.
  for (const auto& [name, value] : params_) {
    body += "--" + boundary + kCRLF;
    body += "Content-Disposition: form-data; name=\"" + quoteSafe(name) + "\"" + kCRLF;
    body += std::string("Content-Type: text/plain;charset=UTF-8") + kCRLF;
    body += std::string("Content-Transfer-Encoding: 8bit") + kCRLF + kCRLF;
    body += value + kCRLF;
  }
  for (const auto& path : filePathArray_) {
    auto bytes = phone::readFile(path);
    // A file that cannot be read gets no part, and the form is built from the others.
    if (!bytes) continue;
    std::string display = std::filesystem::path(path).filename().string();
    body += "--" + boundary + kCRLF;
    body += "Content-Disposition: form-data; name=\"" + quoteSafe(businessType_) + "\";filename=\"" +
            quoteSafe(display) + "\"" + kCRLF;
    body += std::string("Content-Type: application/octet-stream") + kCRLF + kCRLF;
    LogUtil::debug("fileData lengh:" + std::to_string(bytes->size()));
    body += *bytes + kCRLF;
  }
  body += std::string(kCRLF) + "--" + boundary + "--" + kCRLF;
  // Counts the body without the request headers, at the time it is built.
  Global::addtoUpTraffic(static_cast<long long>(body.size()));
  request_.body = std::move(body);
}

void HttpCaller::asyncUpload() {
  setBody();
  // Clears what an earlier run left behind before the new connection can report anything.
  receivedData_.clear();
  status_ = 0;
  connection_ = phone::HttpConnection::start(request_, shared_from_this());
  if (!connection_) handleError(std::make_shared<Error>(Error{kErrorDomain, 404, "Could not create connection"}));
}

void HttpCaller::syncUpload() {
  setBody();
  phone::HttpError error;
  phone::HttpResponse response;
  auto answer = phone::HttpConnection::sendSynchronous(request_, &response, &error);
  if (!answer) {
    std::fprintf(stderr, "error:%s\n", error.description.c_str());
    return;
  }
  Global::addtoDownTraffic(static_cast<long long>(answer->size()));
  std::fprintf(stderr, "responsedata:%s\n", answer->c_str());
}

void HttpCaller::handleError(const std::shared_ptr<Error>& error) {
  if (handler_) handler_->perform(kHandleError, error);
  LogUtil::error(error->description(), "upload Failed");
}

bool HttpCaller::cancel() {
  // False means there was nothing running to stop. After a real cancel the target has been
  // released, so it hears of neither success nor failure.
  if (!connection_ || !connection_->running()) return false;
  connection_->cancel();
  connection_.reset();
  handler_.reset();
  return true;
}

void HttpCaller::didReceiveResponse(phone::HttpConnection&, const phone::HttpResponse& response) {
  // Starts the body afresh for each response, so chunks of an earlier one do not mix in.
  receivedData_.clear();
  status_ = response.status;
}

void HttpCaller::didReceiveData(phone::HttpConnection&, const std::string& chunk) {
  receivedData_ += chunk;
  Global::addtoDownTraffic(static_cast<long long>(chunk.size()));
}

void HttpCaller::didFailWithError(phone::HttpConnection&, const phone::HttpError& error) {
  // Keeps this object alive to the end of the method, since dropping the connection or running the
  // target's operation may release the last other reference.
  auto self = shared_from_this();
  connection_.reset();
  receivedData_.clear();
  handleError(std::make_shared<Error>(Error{error.domain, error.code, error.description}));
  handler_.reset();
}

void HttpCaller::didFinishLoading(phone::HttpConnection&) {
  auto self = shared_from_this();
  // The status is 0 until a response arrives, so finishing without one also counts as a failure.
  if (status_ < 200 || status_ >= 300) {
    // The upload service did not take the files: a failure, so the caller
    // keeps what it sent.
    handleError(std::make_shared<Error>(
        Error{kErrorDomain, status_, "The upload service answered HTTP " + std::to_string(status_)}));
  } else {
    std::string op = action_ && !action_->empty() ? *action_ : kOnLoad;
    if (handler_) handler_->perform(op, receivedData_);
  }
  // Released only after delivery, which needs the target. Letting go here also breaks the cycle
  // that arises when the target holds this caller.
  handler_.reset();
  connection_.reset();
  receivedData_.clear();
}

}  // namespace kiv
