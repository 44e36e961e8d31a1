#pragma once
// The regional rule set's game commands (main 100) as the regional room server speaks them:
// sub numbers, the server's records, the client's answers as the server reads them, and the
// regional scene record (101, 101). Little-endian and packed; card ids one byte each. Written
// apart from the client's readers and builders, so that a misreading on one side shows
// against the other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace servers::regional {

constexpr int kChairs = 4;
constexpr int kDealtCards = 25;
constexpr int kBaseCards = 8;
constexpr int kMaxHand = kDealtCards + kBaseCards;  // the banker's hand, 33
constexpr std::uint16_t kKind = 218;
// The client code (101, 5) of the regional client.
constexpr std::uint32_t kClientCode = 11;

// Server subs (CMD_SC_).
constexpr std::uint16_t kScCheckScoreFail = 1;
constexpr std::uint16_t kScGameStart = 2;
constexpr std::uint16_t kScSendCard = 3;
constexpr std::uint16_t kScJiaoZhuang = 4;
constexpr std::uint16_t kScSendBaseCard = 5;
constexpr std::uint16_t kScTanda = 6;
constexpr std::uint16_t kScTandaRet = 7;
constexpr std::uint16_t kScBaoDao = 8;
constexpr std::uint16_t kScBaoDaoRet = 9;
constexpr std::uint16_t kScOutCard = 10;
constexpr std::uint16_t kScGameEnd = 11;
constexpr std::uint16_t kScMatchOverKick = 12;
constexpr std::uint16_t kScIsMatchServer = 13;
constexpr std::uint16_t kScSetBaseScore = 14;
constexpr std::uint16_t kScHosting = 15;
constexpr std::uint16_t kScReportBox = 19;
// Client subs (CMD_CS_).
constexpr std::uint16_t kCsSendCardOver = 2;
constexpr std::uint16_t kCsJiaoZhuang = 3;
constexpr std::uint16_t kCsSendBaseCardOver = 4;
constexpr std::uint16_t kCsTanda = 5;
constexpr std::uint16_t kCsTandaOver = 6;
constexpr std::uint16_t kCsBaoDao = 7;
constexpr std::uint16_t kCsDa = 8;
constexpr std::uint16_t kCsOutCard = 9;
constexpr std::uint16_t kCsReport = 16;
constexpr std::uint16_t kCsReportBox = 19;

// Record sizes.
constexpr std::size_t kSendCardBytes = 31;
constexpr std::size_t kJiaoZhuangBytes = 6;
constexpr std::size_t kSendBaseCardBytes = 12;
constexpr std::size_t kChairBytes = 2;  // subs 6 and 8; the client's acknowledgements 2 and 4
constexpr std::size_t kTandaRetBytes = 35;
constexpr std::size_t kBaoDaoBytes = 37;
constexpr std::size_t kOutCardBytes = 53;
constexpr std::size_t kGameEndBytes = 265;
constexpr std::size_t kHostingBytes = 3;
constexpr std::size_t kChoiceBytes = 4;  // the client's subs 3, 5 and 8
constexpr std::size_t kCardSlots = 33;

// Game statuses (playStatus) of (101, 100) for the regional game.
constexpr std::uint8_t kPhaseFree = 0;
constexpr std::uint8_t kPhaseSendCard = 1;
constexpr std::uint8_t kPhaseCalls = 2;
constexpr std::uint8_t kPhaseBaseCards = 3;
constexpr std::uint8_t kPhaseTanda = 4;
constexpr std::uint8_t kPhaseTandaOver = 5;
constexpr std::uint8_t kPhaseBaoDao = 6;
constexpr std::uint8_t kPhaseDa = 7;
constexpr std::uint8_t kPhasePlay = 8;

// A play or pass as tagoutcardbuf carries it.
struct OutCard {
    std::uint16_t chair = 0xFFFF;
    std::uint16_t next = 0xFFFF;
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t length = 0;
    std::uint32_t value = 255;
    std::vector<int> cards;
};

// A report as tagBaoDaoInfo carries it.
struct BaoDao {
    std::uint8_t groups = 0;
    std::vector<int> cards;
    std::uint16_t chair = 0;
};

// ---- Server records ----

// (100, 3): hh flag, the face-up card, the receiver's 25 cards at 2, the first chair at 27,
// the receiver at 29.
std::vector<std::uint8_t> sendCardBody(std::uint8_t hh, int mingCard, const std::vector<int>& hand,
                                       std::uint16_t first, std::uint16_t receiver);
// (100, 4): the call at 0, the calling chair at 2 (65535 opens a round), the next at 4 (65535
// when the calls are over).
std::vector<std::uint8_t> jiaoZhuangBody(std::uint8_t value, std::uint16_t chair,
                                         std::uint16_t next);
// (100, 5): tl flag, the 8 base cards at 2, the banker at 10.
std::vector<std::uint8_t> sendBaseCardBody(std::uint8_t tl, const std::vector<int>& base,
                                           std::uint16_t banker);
// (100, 6) and (100, 8): the banker's chair.
std::vector<std::uint8_t> chairBody(std::uint16_t chair);
// (100, 7): the banker's 33 cards and his chair at 33.
std::vector<std::uint8_t> tandaRetBody(const std::vector<int>& hand, std::uint16_t banker);
// (100, 9) and the client's (100, 7).
std::vector<std::uint8_t> baoDaoBody(const BaoDao& report);
// (100, 10) and the client's (100, 9).
std::vector<std::uint8_t> outCardBody(const OutCard& play);
// (100, 11): each chair's remaining cards at 33c, the counts at 132 + c, the i64 change at
// 201 + 16c.
// A change missing from `changes` is written as 0.
std::vector<std::uint8_t> gameEndBody(const std::array<std::vector<int>, kChairs>& remaining,
                                      const std::vector<std::int64_t>& changes);
// (100, 19): reportBoxBody() of CommandBytes.h.

// The regional scene record (101, 101).
struct SceneChair {
    std::uint8_t call = 0xFF;
    std::uint8_t bombCount = 0;
    std::uint8_t bombLimit = 0xFF;
    std::uint8_t done = 0;
    std::vector<int> hand;  // 54 for cards the receiver may not see
};
struct Scene {
    std::int64_t baseScore = 0;
    std::uint16_t banker = 0xFFFF;
    std::uint16_t current = 0xFFFF;
    std::uint16_t lastOut = 0xFFFF;
    std::uint16_t first = 0xFFFF;
    std::uint8_t mingCard = 0xFF;
    std::uint8_t tl = 0;
    std::uint8_t tanda = 0;
    std::uint8_t hh = 0;
    std::uint8_t baoDao = 0;
    bool withReported = false;  // the reported cards are written (in the play phase)
    std::vector<int> reported;
    std::array<SceneChair, kChairs> chairs;
    std::vector<OutCard> plays;  // the plays of the current round
};
std::vector<std::uint8_t> sceneBody(const Scene& scene);

// ---- Client answers ----

struct ClientChair {
    std::uint16_t chair = 0;
    std::string problem;
};
ClientChair readChairAck(const std::vector<std::uint8_t>& body);

struct ClientChoice {
    std::uint32_t value = 0;
    std::string problem;
};
// Subs 3, 5 and 8: a u32 of at most `maximum`.
ClientChoice readChoice(const std::vector<std::uint8_t>& body, std::uint32_t maximum);

struct ClientBaoDao {
    BaoDao report;
    std::string problem;
};
ClientBaoDao readBaoDao(const std::vector<std::uint8_t>& body);

struct ClientOutCard {
    OutCard play;
    std::string problem;
};
ClientOutCard readOutCard(const std::vector<std::uint8_t>& body);

// The client bodies as a computer player sends them.
std::vector<std::uint8_t> clientChoiceBody(std::uint32_t value);
OutCard passOf(std::uint16_t chair);

// A short decoded summary of a main-100 packet for the transcript.
std::string describe(bool fromClient, std::uint16_t subCmd, const std::vector<std::uint8_t>& body);

}  // namespace servers::regional
