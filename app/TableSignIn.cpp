/*
 * Signs in to the login server on the calling thread. It connects a NetSocket, sends one logon
 * packet, and pumps processMessages every 5 ms for at most kLimit while Collector records the
 * replies. Collector writes the user's identity and coins into GlobalUserData from the success
 * reply and sorts the room records by game kind. signInForTable then closes the socket and stores
 * the account and password in GlobalUserData. Finally it turns what was collected into a
 * TableSignInResult: at most one failure text, plus whatever rooms arrived.
 */
#include "app/TableSignIn.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include <arpa/inet.h>

#include "game/Login/Native.h"
#include "game/Net/CRecvPacketHelper.h"
#include "game/Net/CSendPacketHelper.h"
#include "game/Net/Charset.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/MD5.h"
#include "game/Net/MachineId.h"
#include "game/Net/NetSocket.h"

namespace {

// The account logon (1, 1): four words, the account and the password's digest in fields of
// 32 bytes, then the machine identifier as an item.
constexpr int kLogonBuffer = 2048;
// Items start at byte 76: the four words fill bytes 0 to 7, the account field bytes 8 to 39, and
// the digest text is written from byte 40.
constexpr int kLogonFixed = 76;
constexpr int kFieldBytes = 32;
constexpr int kSuccessFixed = 20;  // the logon reply's fixed part
// Each room in the list reply is a 64-byte record; a trailing part shorter than that is ignored.
constexpr std::size_t kRoomRecord = 64;
constexpr std::uint16_t kLogonWords[4] = {2, 211, 1, 1};
// The whole wait for replies is bounded by this limit, measured on the steady clock.
constexpr auto kLimit = std::chrono::seconds(5);

// Reads little-endian values byte by byte, whatever the host's byte order.
std::uint16_t le16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
std::uint32_t le32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void gb2312Field(const std::string& utf8, char field[kFieldBytes]) {
    // At most 31 UTF-8 bytes are converted into the 32-byte field.
    const std::string cut = utf8.substr(0, kFieldBytes - 1);
    utf8ToGb2312(cut.data(), cut.size(), field, kFieldBytes);
}

std::vector<std::uint8_t> logonBody(const std::string& account, const std::string& password) {
    std::vector<std::uint8_t> buffer(kLogonBuffer, 0);
    for (int i = 0; i < 4; ++i) {
        // Each word is written low byte first.
        buffer[2 * i] = static_cast<std::uint8_t>(kLogonWords[i]);
        buffer[2 * i + 1] = static_cast<std::uint8_t>(kLogonWords[i] >> 8);
    }
    gb2312Field(account, reinterpret_cast<char*>(&buffer[8]));
    char converted[kFieldBytes] = {};
    // The password is converted to GB2312 before it is digested, and its length is the converted
    // text's, found with strnlen up to 32 bytes.
    gb2312Field(password, converted);
    passwordDigestText(converted, strnlen(converted, kFieldBytes),
                       reinterpret_cast<char*>(&buffer[40]));
    tagMachineID id;
    buildMachineId(Native::getDeviceIdentifier(), &id);
    // The machine item is written after the fixed part, with only the buffer's remaining space
    // available.
    CSendPacketHelper items(&buffer[kLogonFixed], kLogonBuffer - kLogonFixed);
    items.AppendItem(&id, sizeof id, DTP_MACHINE_SERIAL);
    // Trims the 2048-byte buffer to what was actually written, 76 bytes plus the item's size.
    buffer.resize(kLogonFixed + static_cast<std::size_t>(items.GetWrittenSize()));
    return buffer;
}

// Collects the login server's answers until the end of the logon or the connection's end.
class Collector final : public NetSocket::Delegate {
  public:
    Collector() = default;
    virtual ~Collector() = default;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    void OnConnectSuccess() override {}
    void OnConnectFailed(int) override {}  // the blocking connect returns its failure instead
    void OnError(const char*) override {}
    void OnClose(const tagPacketHead*) override { closed = true; }
    void OnRecv(const tagPacketHead* head, void* body, int bodySize) override {
        const auto* bytes = static_cast<const std::uint8_t*>(body);
        // Copies the body; a negative size gives an empty copy.
        const std::vector<std::uint8_t> data(bytes, bytes + (bodySize > 0 ? bodySize : 0));
        const int main = head->wMainCmdID;
        const int sub = head->wSubCmdID;
        // Only these four replies are acted on. A failure text, a finish or a close ends the wait;
        // the room list only fills the lists.
        if (main == 1 && sub == 100) onSuccess(data);
        if (main == 1 && sub == 101) failure = "the login server refused the account";
        // This reply ends the wait, so room lists must arrive before it to be counted.
        if (main == 1 && sub == 102) finished = true;
        if (main == 2 && sub == 103) onRooms(data);
    }

    void onSuccess(const std::vector<std::uint8_t>& body) {
        // Fewer than 20 bytes fails the logon without touching GlobalUserData.
        if (body.size() < kSuccessFixed) {
            failure = "the login server's reply is short";
            return;
        }
        GlobalUserData* user = GlobalUserData::Instance();
        // The face ID comes from bytes 0 to 1 and the user ID from bytes 8 to 11.
        user->m_dwFaceID = le16(&body[0]);
        user->m_dwUserID = le32(&body[8]);
        user->m_strUserID = std::to_string(user->m_dwUserID);
        CRecvPacketHelper items(body.data() + kSuccessFixed,
                                static_cast<int>(body.size()) - kSuccessFixed);
        for (;;) {
            tagItemHead head{};
            const void* data = items.ReadItem(&head);
            // A zero type or null data ends the item list.
            if (head.wItemType == 0 || !data) break;
            if (head.wItemType == DTP_USER_NICKNAME) {
                char converted[128] = {};
                gbkToUtf8(static_cast<const char*>(data), head.wItemSize, converted,
                          sizeof converted);
                user->m_strNickname = textOfField(converted, sizeof converted);
            } else if (head.wItemType == DTP_USER_SCORE && head.wItemSize == 8) {
                std::int64_t coins = 0;
                std::memcpy(&coins, data, sizeof coins);
                user->m_lScore = coins;
            }
        }
        // Set whether or not any item was found.
        signedIn = true;
    }

    void onRooms(const std::vector<std::uint8_t>& body) {
        for (std::size_t at = 0; at + kRoomRecord <= body.size(); at += kRoomRecord) {
            const std::uint8_t* record = &body[at];
            tagGameServer room;
            room.wKindID = le16(record + 2);
            room.wServerID = le16(record + 4);
            room.wServerPort = le16(record + 6);
            // The address is copied as raw bytes, keeping the byte order it had on the wire.
            std::memcpy(&room.dwServerAddr, record + 12, sizeof room.dwServerAddr);
            room.dwOnLineCount = le32(record + 28);
            std::memcpy(room.szServerName, record + 32, sizeof room.szServerName - 1);
            // Rooms of any other kind are dropped.
            if (room.wKindID == GameSceneFactory::kClassicKind) classicRooms.push_back(room);
            if (room.wKindID == GameSceneFactory::kRegionalKind) regionalRooms.push_back(room);
        }
    }

    bool closed = false;
    bool finished = false;
    bool signedIn = false;
    std::string failure;
    std::vector<tagGameServer> classicRooms;
    std::vector<tagGameServer> regionalRooms;
};

}  // namespace

TableSignInResult signInForTable(const SystemSettings& settings, const std::string& account,
                                 const std::string& password) {
    TableSignInResult result;
    NetSocket socket(settings.cipher);
    Collector collector;
    socket.setDelegate(&collector);
    for (int main : {1, 2})
        for (int sub : {100, 101, 102, 103}) socket.registerCommand(main, sub);
    // Only the first login host is tried.
    if (socket.connect(settings.loginHosts[0].c_str(), settings.loginPort) < 0) {
        result.failure = "the login server does not answer";
        return result;
    }
    const std::vector<std::uint8_t> body = logonBody(account, password);
    socket.sendData(1, 1, body.data(), static_cast<int>(body.size()));
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    // The loop ends on a finish, a close, a failure or the deadline, whichever comes first.
    while (!collector.finished && !collector.closed && collector.failure.empty() &&
           std::chrono::steady_clock::now() < deadline) {
        socket.processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    socket.setDelegate(nullptr);
    socket.close(false, true);
    GlobalUserData* user = GlobalUserData::Instance();
    // The account and password are stored whatever the outcome.
    user->m_strAccount = account;
    user->m_strPassword = password;
    // Only one failure is reported: the server's own text first, then an unfinished logon, then an
    // empty room list.
    if (!collector.failure.empty())
        result.failure = collector.failure;
    else if (!collector.signedIn || !collector.finished)
        result.failure = "the logon did not finish";
    else if (collector.classicRooms.empty() && collector.regionalRooms.empty())
        result.failure = "the login server lists no room of either game";
    // The room lists are returned even when a failure is set.
    result.classicRooms = std::move(collector.classicRooms);
    result.regionalRooms = std::move(collector.regionalRooms);
    return result;
}
