/*
 * Runs tests/http/http_server.py on one address with a scratch folder, and reads back the request
 * log it leaves there.
 */
#include "HttpTestServer.h"

#include "support/ServiceTestSupport.h"

namespace httptest {

// dir_ is declared before peer_, so the folder already exists when its path is handed to the
// server.
HttpTestServer::HttpTestServer(const std::string& address)
    : peer_("tests/http/http_server.py", {address, dir_.Path().string(), tvtest::PeerSetting("TAVREL_DOVECOT_DIR")}) {}

std::string HttpTestServer::Requests() const { return servicetest::ReadFile(dir_.Path() / "requests.log"); }

}  // namespace httptest
