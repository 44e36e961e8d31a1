#pragma once
// The classic rule set's game commands (main 100) as the classic room server speaks them: sub
// numbers, the server's records, the client's answers as the server reads them, and the
// classic scene record (101, 101). Little-endian; card ids one byte each. Written apart from
// the client's readers and builders, so that a misreading on one side shows against the other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace servers::classic {

constexpr int kChairs = 3;
constexpr int kDealtCards = 17;
constexpr int kBaseCards = 3;
constexpr int kMaxHand = kDealtCards + kBaseCards;  // the banker's hand
constexpr std::uint16_t kKind = 211;
// The client code (101, 5) of the classic client.
constexpr std::uint32_t kClientCode = 23;

// Server subs (CMD_SC_).
constexpr std::uint16_t kScCheckScoreFail = 1;
constexpr std::uint16_t kScSendCard = 4;
constexpr std::uint16_t kScCallScore = 5;
constexpr std::uint16_t kScCallScoreRet = 6;
constexpr std::uint16_t kScBanker = 7;
constexpr std::uint16_t kScDaoRet = 8;
constexpr std::uint16_t kScCurUser = 9;
constexpr std::uint16_t kScOutCard = 10;
constexpr std::uint16_t kScPassCard = 11;
constexpr std::uint16_t kScGameEnd = 12;
constexpr std::uint16_t kScHosting = 13;
constexpr std::uint16_t kScReportBox = 19;
// Client subs (CMD_CS_).
constexpr std::uint16_t kCsSendCardOver = 4;
constexpr std::uint16_t kCsCallScore = 5;
constexpr std::uint16_t kCsDao = 7;
constexpr std::uint16_t kCsOutCard = 10;
constexpr std::uint16_t kCsPassCard = 11;
constexpr std::uint16_t kCsReport = 18;
constexpr std::uint16_t kCsReportBox = 19;

// Record sizes.
constexpr std::size_t kSendCardBytes = 22;
constexpr std::size_t kCallScoreBytes = 8;
constexpr std::size_t kCallScoreRetBytes = 4;
constexpr std::size_t kBankerBytes = 8;
constexpr std::size_t kDaoRetBytes = 4;
constexpr std::size_t kCurUserBytes = 2;
constexpr std::size_t kOutCardBytes = 34;
constexpr std::size_t kPassCardBytes = 6;
constexpr std::size_t kGameEndBytes = 192;
constexpr std::size_t kClientChairBytes = 2;
constexpr std::size_t kClientCallBytes = 4;
constexpr std::size_t kClientDaoBytes = 4;
constexpr std::size_t kClientOutCardBytes = 24;
constexpr std::size_t kClientPassBytes = 6;
// Cards a play or a game-end slot holds at most.
constexpr std::size_t kCardSlots = 20;

// Game statuses of (101, 100) for the classic game.
constexpr std::uint8_t kPhaseFree = 0;
constexpr std::uint8_t kPhaseDealt = 1;
constexpr std::uint8_t kPhaseBidding = 2;
constexpr std::uint8_t kPhaseDoubling = 3;
constexpr std::uint8_t kPhasePlaying = 4;

// ---- Server records ----

// (100, 4): the receiver's 17 cards at 4.
std::vector<std::uint8_t> sendCardBody(const std::vector<int>& hand);
// (100, 5): the chair to bid, at 6.
std::vector<std::uint8_t> callScoreBody(std::uint16_t chair);
// (100, 6): a chair's bid (0 to 3) at 0, the chair at 2.
std::vector<std::uint8_t> callScoreRetBody(std::uint8_t bid, std::uint16_t chair);
// (100, 7): the base cards at 0 to 2, decided at 4 (1: the banker is known; 0: the banker's
// turn to double), the banker at 6.
std::vector<std::uint8_t> bankerBody(const std::array<int, kBaseCards>& base, std::uint8_t decided,
                                     std::uint16_t banker);
// (100, 8): a chair's doubling answer at 1, the chair at 2.
std::vector<std::uint8_t> daoRetBody(std::uint8_t choice, std::uint16_t chair);
// (100, 9): the chair to play.
std::vector<std::uint8_t> curUserBody(std::uint16_t chair);
// (100, 10): the cards at 0 (at most 20), the count at 20, the chair at 22, the next chair at
// 32 (65535 after the play that ends the game).
std::vector<std::uint8_t> outCardBody(const std::vector<int>& cards, std::uint16_t chair,
                                      std::uint16_t next);
// (100, 11): the passing chair, the next chair, and the chair whose play stands (65535 when the
// trick is over and the next chair leads).
std::vector<std::uint8_t> passCardBody(std::uint16_t chair, std::uint16_t next,
                                       std::uint16_t lastOut);
// (100, 12): i64 changes at 0, 8 and 16; chair c's remaining cards at 63 + 20c, their
// counts at 183 + c.
// A change missing from `changes` is written as 0.
std::vector<std::uint8_t> gameEndBody(const std::vector<std::int64_t>& changes,
                                      const std::array<std::vector<int>, kChairs>& remaining);
// (100, 19): reportBoxBody() of CommandBytes.h.

// The classic scene record (101, 101).
struct SceneChair {
    std::uint8_t acted = 0;
    std::uint8_t bid = 0xFF;
    std::uint8_t dao = 0;
    std::vector<int> hand;      // 54 for cards the receiver may not see
    std::vector<int> lastPlay;  // the chair's play in the current trick
};
struct ScenePlay {
    std::uint16_t chair = 0;
    std::uint16_t next = 0;
    std::vector<int> cards;
};
struct Scene {
    std::int64_t baseScore = 0;
    std::array<int, kBaseCards> baseCards = {54, 54, 54};
    std::uint16_t banker = 0xFFFF;
    std::uint16_t lastOut = 0xFFFF;
    std::uint16_t current = 0xFFFF;
    std::array<SceneChair, kChairs> chairs;
    std::vector<ScenePlay> plays;  // the plays of the current trick, in order
};
std::vector<std::uint8_t> sceneBody(const Scene& scene);

// ---- Client answers ----

struct ClientChair {
    std::uint16_t chair = 0;
    std::string problem;
};
ClientChair readSendCardOver(const std::vector<std::uint8_t>& body);

struct ClientBid {
    std::uint8_t bid = 0;
    std::uint16_t chair = 0;
    std::string problem;
};
ClientBid readCallScore(const std::vector<std::uint8_t>& body);

struct ClientDao {
    std::uint8_t choice = 0;
    std::uint16_t chair = 0;
    std::string problem;
};
ClientDao readDao(const std::vector<std::uint8_t>& body);

struct ClientPlay {
    std::vector<int> cards;
    std::uint16_t chair = 0;
    std::string problem;
};
ClientPlay readOutCard(const std::vector<std::uint8_t>& body);

struct ClientPass {
    std::uint16_t chair = 0;
    std::string problem;
};
ClientPass readPassCard(const std::vector<std::uint8_t>& body);

// The client bodies as a computer player sends them.
std::vector<std::uint8_t> clientChairBody(std::uint16_t chair);
std::vector<std::uint8_t> clientCallBody(std::uint8_t bid, std::uint16_t chair);
std::vector<std::uint8_t> clientDaoBody(std::uint8_t choice, std::uint16_t chair);
std::vector<std::uint8_t> clientOutCardBody(const std::vector<int>& cards, std::uint16_t chair);
std::vector<std::uint8_t> clientPassBody(std::uint16_t chair);

// A short decoded summary of a main-100 packet for the transcript.
std::string describe(bool fromClient, std::uint16_t subCmd, const std::vector<std::uint8_t>& body);

}  // namespace servers::classic
