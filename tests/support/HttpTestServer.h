#pragma once
// The loopback HTTP(S) server of the tests: servers::HttpTestServer with its certificate
// authority (servers/HttpTestServer.h, servers/HttpsAuthority.h), under the names the tests
// use. The client is made to trust the test authority, never to skip verification.

#include "servers/HttpTestServer.h"
#include "servers/HttpsAuthority.h"

namespace test_support {

using servers::HttpReply;
using servers::HttpTestServer;
using servers::RecordedRequest;
using servers::ServerIdentity;
using TestCertificateAuthority = servers::HttpsAuthority;

}  // namespace test_support
