#pragma once
// The loopback HTTP(S) server of the tests: the local servers' HttpServer with its certificate
// authority (servers/HttpServer.h, servers/HttpsAuthority.h), under the names the tests use.
// The client is made to trust the test authority, never to skip verification.

#include "servers/HttpServer.h"
#include "servers/HttpsAuthority.h"

namespace test_support {

using servers::HttpReply;
using servers::RecordedRequest;
using servers::ServerIdentity;
using HttpTestServer = servers::HttpServer;
using TestCertificateAuthority = servers::HttpsAuthority;

}  // namespace test_support
