// The customer-fault tests' richer bills (tools/backoffice/fixtures/cusfault_bills.json),
// added to the test back office's store, and the store as JSON.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/http.h"
#include "support/backoffice.h"
#include "support/json.h"

namespace testsupport {

// POSTs the JSON to a control path; true on a 2xx answer.
inline bool postControl(BackOffice& server, const std::string& path, const std::string& json) {
  phone::HttpRequest req;
  req.url = server.url(path);
  req.headers = {{"Content-Type", "application/json"}};
  req.body = json;
  phone::HttpResponse response;
  auto body = phone::HttpConnection::sendSynchronous(req, &response);
  return body && response.status / 100 == 2;
}

inline bool addCusfaultBills(BackOffice& server) {
  std::ifstream file(std::string(KIV_SOURCE_DIR) + "/tools/backoffice/fixtures/cusfault_bills.json");
  std::stringstream text;
  text << file.rdbuf();
  return postControl(server, "/control/bills", text.str());
}

inline Json cusfaultStore(BackOffice& server, const std::string& query = "") {
  phone::HttpRequest req;
  req.method = "GET";
  req.url = server.url("/control/bills?module=cusfault" + query);
  return Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
}

}  // namespace testsupport
