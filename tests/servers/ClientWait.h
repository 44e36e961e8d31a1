#pragma once
// The watchdog of the servers' test clients (RoomClient, LoginClient): their waits are for what
// the server does, and this bound only ends a run that has stopped making progress. Generous
// for a loaded machine under a sanitizer, and far beyond every time-out a test gives a server,
// so that no verdict depends on which of the two runs out first.

#include <chrono>

namespace servers_test {

constexpr std::chrono::milliseconds kClientWait{std::chrono::minutes(2)};

}  // namespace servers_test
