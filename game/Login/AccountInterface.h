#pragma once
// The account web interface of this run: its endpoint ("https://.../api/", also the address of
// the code pictures) and the certificate its chain must lead to, installed at start from the
// settings file of the system. Until then (a program without a usable settings file) the
// endpoint is empty and every account request fails as a network failure.
//
// Main thread only.

#include <string>

// Keeps the endpoint and the certificate (a DER file; empty for the system's authorities) for
// the rest of the run, replacing any installed before.
void installAccountInterface(const std::string& endpoint, const std::string& caFile);
// Forgets them (tests).
void clearAccountInterface();

const std::string& accountEndpoint();
const std::string& accountCaFile();
