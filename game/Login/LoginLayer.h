#pragma once
// The one layer of the hall screen. The scene file "login.scnb" describes its panels, buttons
// and labels; the layer is the file's root node: it binds the file's named nodes to its members
// and the file's named callbacks to its handlers, and when the file is read it adds what the
// file does not hold (the edit boxes, the bind panel's number label and pictures, the coin
// label, the tab buttons, the help picture and the loading animation) and takes every panel but
// the sign-in panel off the screen. Panels are kept for the layer's life and shown by adding
// them to the layer, hidden by removing them without cleanup; a panel counts as shown when it
// has a parent.
//
// The layer owns the login-server connection and is its delegate. It signs the player in:
// at start with a remembered account or one still signed in (setup), or from the sign-in
// button; a session connects to one of the login servers of the settings, sends the account
// logon, reads the user's data and the room lists, and closes. Once signed in, the main panel
// offers the two games and their three room classes, whose buttons follow the room lists and
// the coins; a room class hands its rooms to the game's scene (GameSceneFactory). The remembered
// password lives in the credential store (CredentialStore), never in the user-defaults store.
// The account web interface (LoginLayerAccount.cpp) registers accounts, resets passwords and
// serves the user panel's actions. Once signed in, the hall sells coins through its shop
// (HallShop: the app store through engine::extension::Store, whose transaction observer and
// products-request delegate the layer is and whose calls it hands to the shop; the
// messaging-service payment through WXPayWrapper) and shows the operator's pages in the in-app
// web view (LayerWebView, at most one) or, for the customer-service page, in the system
// browser.
//
// A sign-in that ends before the logon is answered (no server, a close, a reset, or 31 s of
// silence) shows the sign-in panel again with the network tip. Neither the password, nor its
// digest, nor the machine serial is ever logged.
//
// Every bound node, box and button is held in a RefPtr and released exactly once when the
// layer goes, whether or not it is on the screen at that moment.
//
// Main thread only; the connection's receive thread never calls into the layer.

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scenefile/NodeLoaderListener.h"
#include "engine/scenefile/SceneMemberVariableAssigner.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "engine/ui/EditBox.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/HallShop.h"
#include "game/Login/LoginRecords.h"
#include "game/Login/ReplyToken.h"
#include "game/Login/Store.h"
#include "game/Net/NetSocket.h"

class LayerWebView;
class NetImage;
struct AccountReplyFields;
namespace engine {
class __Array;
class Label;
class LayerColor;
class MenuItem;
class MenuItemImage;
class Sprite;
class SpriteBatchNode;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class LoginLayer : public engine::Layer,
                   public scenefile::NodeLoaderListener,
                   public scenefile::SceneSelectorResolver,
                   public scenefile::SceneMemberVariableAssigner,
                   public engine::ui::EditBoxDelegate,
                   public NetSocket::Delegate,
                   public engine::extension::StoreTransactionObserver,
                   public engine::extension::StoreProductsRequestDelegate {
  public:
    // The version the hall shows ("Ver: 1.43").
    static constexpr const char* kVersion = "1.43";
    static constexpr int kAvatarsPerPage = 10;
    // The tags of the panel close buttons (onCloseRegClicked).
    static constexpr int kCloseRegPanel = 21;
    static constexpr int kCloseGiftPanel = 25;
    static constexpr int kCloseMessagePayPanel = 29;
    static constexpr int kClosePaymentPanel = 30;
    static constexpr int kCloseIosPaymentPanel = 31;
    static constexpr int kCloseNetPaymentPanel = 32;
    static constexpr int kCloseResetPwdPanel = 33;
    static constexpr int kCloseGameInfo = 34;
    static constexpr int kCloseYuanbaoPanel = 35;
    static constexpr int kCloseMoregamePanel = 36;
    static constexpr int kCloseWxPaymentPanel = 41;
    // onCloseRegClicked's tag that asks for the registration's SMS code.
    static constexpr int kRequestRegistrationCode = 37;
    // The help picture's z order on the layer.
    static constexpr int kHelpZOrder = 99999;
    // The tags of the game buttons (the game list) and of the room buttons (classes 0 to 2).
    static constexpr int kClassicGameTag = 2001;
    static constexpr int kRegionalGameTag = 2002;
    static constexpr int kClosedGameTag = 2003;
    static constexpr int kFirstRoomTag = 2001;
    // The coins each room class asks for, classic then regional.
    static constexpr std::int64_t kRoomThresholds[kRuleSetCount][kRoomClassCount] = {
        {600, 6000, 60000}, {900, 9000, 90000}};
    // The room flag and score limit handed to every game scene.
    static constexpr const char* kRoomFlag = "1";
    static constexpr int kScoreLimit = 600;
    // Seconds a hall entered from a table waits before it signs in again; seconds the sign-in
    // button's transparent mask swallows touches; seconds a logon may wait for its answer.
    static constexpr float kDelayedLoginSeconds = 2.0f;
    static constexpr float kSignInMaskSeconds = 2.0f;
    static constexpr float kLogonReplySeconds = 31.0f;
    // Settings of the user-defaults store.
    static constexpr const char* kRememberPasswordKey = "rememberPassword";
    static constexpr const char* kAutoLoginKey = "autoLogin";
    static constexpr const char* kUsernameKey = "username";
    // Where earlier versions kept the remembered password in the clear; read once, moved to
    // the credential store and deleted.
    static constexpr const char* kLegacyPasswordKey = "password";

    // Picks the login server of a session: 0, 1 or 2. The default is hostForTime() of the
    // current time.
    using HostChooser = std::function<int()>;
    // Replaces the choice (tests); null restores the default.
    static void setHostChooser(HostChooser chooser);
    // The default choice at a time in whole seconds: the standard generator seeded with it,
    // its next value modulo 3. Two sessions within one second go to the same server.
    static int hostForTime(std::time_t seconds);

    // A new autoreleased layer, or null. Made by the scene file's node loader.
    static LoginLayer* create();

    bool init() override;

    // Called by IndexScene right after the scene file is read (and after a registration): a
    // user record that still holds an account and a password signs in again, at once or, with
    // delayedLogin, 2.0 s later; otherwise the remembered account fills the boxes and, with
    // automatic sign-in, signs in. Keeps the first-start flag.
    void setup(engine::Node* root, bool firstStart, bool delayedLogin);

    // ---- Sign-in ------------------------------------------------------------------------------

    // The loading animation in place of the sign-in panel, and back.
    void showLoading();
    void hideLoading();
    // The loading ring and a session.
    void startLogin();
    // The one-shot timer callback that starts a session.
    void delayedConnect(float delta);
    // Signs out: closes the connection, takes the hall's panels off and shows the sign-in
    // panel; the user record and the settings stay.
    void logout();

    // ---- The login-server session -------------------------------------------------------------

    // One session with a login server of the settings: connect, the account logon, and the
    // replies until the end of the logon.
    void connectLoginServer();
    void OnSocketMainLogon(int subCmd, void* body, int bodySize);
    void OnSocketMainServerList(int subCmd, void* body, int bodySize);
    void OnSocketMainSystem(int subCmd, void* body, int bodySize);
    // Closes a session whose logon has had no answer for kLogonReplySeconds.
    void onLogonTimeout(float delta);

    // ---- Rooms and games ----------------------------------------------------------------------

    // Shows the main panel in place of the sign-in panel and sets every room button.
    void updateRoomButtons();
    // A rule set's three room buttons: enabled when its class has rooms and the coins reach
    // the class's threshold.
    void updateDDZRoomButtons();
    void updateKRAVORoomButtons();
    // Leaves the hall for a game scene with the rooms of the chosen class.
    void enterDDZGame(std::vector<tagGameServer> rooms);
    void enterKRAVOGame(std::vector<tagGameServer> rooms);

    // ---- Web pages (LoginLayerPages.cpp) ------------------------------------------------------
    // The queries the openers add carry the game kind, the user id (encoded) and a number
    // below 10000, never the password.

    // The page's rectangle in the panel's terms, converted to view points with the GL view.
    static constexpr float kNoticePageRect[4] = {51, 54, 401, 251};
    static constexpr float kActivityPageRect[4] = {49, 52, 401, 250};
    static constexpr float kMoreGamesPageRect[4] = {8, 24, 464, 289};
    static constexpr float kPaymentPageRect[4] = {81, 65, 320, 214};
    // The game kind the pages and orders name.
    static constexpr int kGameKind = 218;

    // Shows `address` in a new web view on `parent` (the layer when null), closing the one
    // before.
    void openWebView(engine::Node* parent, const std::string& address, float x, float y, float w,
                     float h);
    void closeWebView();
    // The notice panel with one of its pages; its close button shows again after 2.0 s.
    void openGameInfoPage(const std::string& address);
    void openActivityPage(const std::string& address);
    void showMoreGamePanel(const std::string& address);
    // The web payment page of `type` ("msgpay", "bankpay" or "alipay").
    void openPaymentPage(const std::string& type);
    // The current web view, or null.
    LayerWebView* webView() const { return _webView.get(); }

    // ---- The store and the payment: the shop's (HallShop) -------------------------------------

    static constexpr int kPayModeMessaging = HallShop::kPayModeMessaging;
    static constexpr int kPayModeBank = HallShop::kPayModeBank;
    static constexpr int kPayModeAlipay = HallShop::kPayModeAlipay;

    // The payment panel.
    void showPaymentPanel() { _shop.showPaymentPanel(); }
    // Buys product `pid` (61 to 64) of the order orderId() through the store.
    void purchaseProduct(int pid) { _shop.purchaseProduct(pid); }
    int productNumber() const { return _shop.productNumber(); }
    int orderId() const { return _shop.orderId(); }
    int paymentMode() const { return _shop.paymentMode(); }

    void transactionCompleted(engine::extension::StorePaymentTransaction* transaction) override {
        _shop.transactionCompleted(transaction);
    }
    void transactionFailed(engine::extension::StorePaymentTransaction* transaction) override {
        _shop.transactionFailed(transaction);
    }
    void transactionRestored(engine::extension::StorePaymentTransaction* transaction) override {
        _shop.transactionRestored(transaction);
    }
    void requestProductsCompleted(engine::__Array* products,
                                  engine::__Array* invalidProductIds) override {
        _shop.requestProductsCompleted(products, invalidProductIds);
    }
    void requestProductsFailed(int errorCode, const std::string& message) override {
        _shop.requestProductsFailed(errorCode, message);
    }

    // ---- Scene-file binding -----------------------------------------------------------------

    void onNodeLoaded(engine::Node* node, scenefile::NodeLoader* loader) override;
    scenefile::MenuHandler onResolveSceneMenuItemSelector(engine::Ref* target,
                                                          const char* selectorName) override;
    scenefile::ControlHandler onResolveSceneControlSelector(engine::Ref* target,
                                                            const char* selectorName) override;
    bool onAssignSceneMemberVariable(engine::Ref* target, const char* memberName,
                                     engine::Node* node) override;

    // ---- The file's callbacks ---------------------------------------------------------------

    void onRegClicked(engine::Ref* sender);
    void onLoginClicked(engine::Ref* sender);
    void onCloseRegClicked(engine::Ref* sender);
    void onAvatarClicked(engine::Ref* sender);
    void onAutoLoginClicked(engine::Ref* sender);
    void onRememberPasswordClicked(engine::Ref* sender);
    void onQuickStartClicked(engine::Ref* sender);
    void onQuickInClicked(engine::Ref* sender);
    void onFindPasswordClicked(engine::Ref* sender);
    void onRegOKClicked(engine::Ref* sender);
    void onChangeInfoClicked(engine::Ref* sender);
    void onMainItemClicked(engine::Ref* sender);
    void onGameClicked(engine::Ref* sender);
    void onDDZGameClicked(engine::Ref* sender);
    void onKRAVOGameClicked(engine::Ref* sender);
    void onPayMentItemClicked(engine::Ref* sender) { _shop.onItemClicked(sender); }
    // Before sign-in (the main panel not on the layer): the tip "请先登陆" for 2.0 s.
    void onShopClicked(engine::Ref* sender);
    void onOrderClicked(engine::Ref* sender);
    void onLicenseClicked(engine::Ref* sender);

    // The touch listener of the tab buttons and the help picture.
    void onNoticeTabTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // ---- Screen updates ---------------------------------------------------------------------

    // "name", "uid", "score" and "avatar" refresh the user's data on screen and in the user
    // record; other names do nothing.
    void updateUserInfo(const std::string& field, const std::string& text);
    // The ten avatars of the current page in the choice lists of the panels that are shown.
    void fillAvatarLists();
    // The timer callback that takes the tip off the layer (the delta is ignored).
    void removeTip(float delta);

    // ---- The account web interface (LoginLayerAccount.cpp) ----------------------------------
    // The registration and reset panels, the account actions and their replies. Each request
    // carries a view of the layer's ReplyToken: a reply that comes after the layer is gone is
    // dropped. Passwords and the machine serial are never logged.

    // The one handler of the account replies, the shop's included (main thread, from the HTTP
    // client).
    void onHttpRequestCompleted(engine::network::HttpClient* client,
                                engine::network::HttpResponse* response);
    // Sends the registration of the registration panel's boxes.
    void requestRegister();
    // Makes avatar n the chosen one and shows it on the panels that are shown.
    void setRegAvatar(unsigned n);

    // The edit-box delegate: Return does nothing here.
    void editBoxReturn(engine::ui::EditBox* box) override;

    // ---- The login-server connection ------------------------------------------------------------

    // The connection is up: the logon goes out.
    void OnConnectSuccess() override;
    // No login server could be reached: the sign-in panel and the network tip.
    void OnConnectFailed(int result) override;
    void OnError(const char* text) override;
    void OnClose(const tagPacketHead* head) override;
    void OnRecv(const tagPacketHead* head, void* body, int bodySize) override;
    // The connection's per-frame pump, while a server is tried and while connected.
    void update(float delta) override;

    // ---- What tests and the screen's other parts read ---------------------------------------

    // A bound member by its scene-file name ("mainPanel", "regAvatarList3"), or null.
    engine::Node* boundNode(const std::string& name) const;
    // The names of the member-variable and selector tables.
    static std::vector<std::string> memberNames();
    static std::vector<std::string> selectorNames();

    bool isFirstStart() const { return _firstStart; }
    bool isConnected() const { return _connected; }
    std::int64_t giftAmount() const { return _giftAmount; }
    const RoomLists& roomLists() const { return _roomLists; }
    unsigned faceId() const { return _faceId; }
    unsigned gender() const { return _gender; }
    unsigned avatarPage() const { return _avatarPage; }
    engine::Label* coinLabel() const { return _coinLabel.get(); }
    engine::ui::EditBox* loginAccountBox() const { return _loginAccountBox.get(); }
    engine::ui::EditBox* loginPasswordBox() const { return _loginPasswordBox.get(); }
    engine::ui::Button* helpButton() const { return _helpButton.get(); }
    // The dimmed full-window layer under the help picture while it shows, or null.
    engine::LayerColor* helpMask() const { return _helpMask.get(); }
    engine::SpriteBatchNode* loadingBatch() const { return _loadingBatch.get(); }
    engine::Sprite* loadingSprite() const { return _loadingSprite.get(); }
    // The 21 edit boxes in the order of the layer's table, and the seven tab buttons.
    std::vector<engine::ui::EditBox*> editBoxes() const;
    std::vector<engine::ui::Button*> tabButtons() const;
    engine::ui::Text* boundNumberLabel() const { return _bdMobileNumber.get(); }
    engine::Sprite* phoneNumberPicture() const { return _phoneNumberPicture.get(); }
    engine::Sprite* noPhoneNumberPicture() const { return _noPhoneNumberPicture.get(); }
    NetSocket* socket() const { return _socket.get(); }
    // The code pictures of the registration, bind-telephone and reset panels.
    NetImage* regCodeImage() const { return _regCodeImage.get(); }
    NetImage* bindCodeImage() const { return _bindCodeImage.get(); }
    NetImage* resetCodeImage() const { return _resetCodeImage.get(); }

  protected:
    LoginLayer();
    ~LoginLayer() override;

  private:
    // The shop shows its panels and tips on the layer and sends its requests with the layer's
    // reply callbacks.
    friend class HallShop;

    // The scene file's members: one row of the table (LoginLayer.cpp) for each, its name in
    // the file, the kind of node it takes and the member that keeps it.
    struct BoundMember;
    static const std::vector<BoundMember>& boundMembers();
    // The row of `name`, or null.
    static const BoundMember* findBoundMember(const std::string& name);
    // The edit boxes: one row of the table for each, where it stands and how it takes input.
    struct EditBoxPlace;
    static const std::vector<EditBoxPlace>& editBoxPlaces();
    static const std::map<std::string, scenefile::MenuHandler>& selectorHandlers();

    // onNodeLoaded's steps.
    void addPanelMasks();
    void buildEditBoxes();
    void buildBindPanelParts();
    void buildCoinLabel();
    void buildTabButtons();
    void buildLoadingAnimation();
    void detachPanels();
    void buildHelpPicture();
    // Shows or hides the help picture with its mask.
    void setHelpShown(bool shown);

    // Adds or removes a panel of the layer (removal without cleanup); null is ignored.
    void showPanel(engine::Node* panel);
    void hidePanel(engine::Node* panel);
    bool isShown(const engine::Node* panel) const;
    // A tip removed after `seconds`; an earlier pending removal is replaced by this one.
    void showTimedTip(const std::string& text, int kind, float seconds);
    // The input-check tip: showTip of kind 1, removed after 1.5 s.
    void showInputTip(const std::string& text);
    // The network tip, kind 2 for 2.0 s.
    void showNetworkTip();
    // Takes the loading ring away when it is the tip on the layer.
    void removeRing();

    // The session's steps.
    bool sendLogon();
    void onLogonAccepted(void* body, int bodySize);
    void onLogonRefused(void* body, int bodySize);
    void onLogonFinished();
    void applyLogonItem(const LogonReplyItem& item);
    void rememberSignIn();
    // Tells the player, once per run, that a remembered password ends with the program
    // where the credential store keeps nothing across runs: when the remembered account comes
    // back without its password, or when the player turns on a toggle that needs it. (Not at
    // the sign-in itself: the first hall's notice page would cover the tip.)
    void tellIfPasswordNotKept();
    void checkSize(const char* record, int expected, int bodySize) const;
    // Moves a password an earlier version kept in the settings to the credential store, and
    // deletes it from the settings.
    void moveLegacyPassword();
    // The remembered account and its password from the credential store.
    void readRemembered(std::string* account, std::string* password);
    // Signs in now or after kDelayedLoginSeconds.
    void signInWithRecord(bool delayed);

    // The rooms: the buttons of a rule set, and the mask and the delayed way into a game.
    void updateRuleSetButtons(int ruleSet, engine::MenuItem* const buttons[kRoomClassCount]);
    void chooseRoomClass(int ruleSet, int roomClass);
    void leaveHallFor(int ruleSet, const std::vector<tagGameServer>& rooms);

    // ---- The account web interface's steps (LoginLayerAccount.cpp) -------------------------
    void buildCodeImages();
    AccountCallback accountReplyCallback();
    // The callback of a purchase report: its reply takes the same path, knowing its purchase.
    AccountCallback purchaseReportCallback(const PurchaseReport& report);
    // Every account reply's one path; `report` is the purchase a report's reply answers.
    void onAccountResponse(engine::network::HttpResponse* response, const PurchaseReport* report);
    // A reply's text for 1.5 s; the network tip; the tip of a reply that cannot be read.
    void showReplyTip(const std::string& text);
    void showNetworkFailure();
    void showUnreadableReply();
    void refreshCodeImage(NetImage* image);
    // The tagged actions of onCloseRegClicked (37) and onMainItemClicked.
    void requestRegistrationCode();
    void goBack();
    void openBindPanel();
    void requestBindingCode();
    void bindPhone();
    void changePassword();
    void requestResetCode();
    void resetOnThisDevice();
    void resetWithCode();
    // Shows the tab of `tabs` that `selected` is as selected (disabled), the others not.
    static void selectTab(engine::RefPtr<engine::ui::Button>* tabs, int count,
                          const engine::ui::Button* selected);
    // One action's reply; false when it lacks a member it needs (or has it of another type).
    bool applyAccountReply(const AccountReplyFields& reply, const PurchaseReport* report);
    bool onRegReply(const AccountReplyFields& reply);
    bool onCodeReply(const AccountReplyFields& reply, engine::Node* panel, NetImage* image);
    bool onChangeAvatarReply(const AccountReplyFields& reply);
    bool onChangePasswordReply(const AccountReplyFields& reply);
    bool onBindingReply(const AccountReplyFields& reply);
    bool onPayOrderReply(const AccountReplyFields& reply);
    // Where a remembered password follows a change of the signed-in account's password.
    void rememberChangedPassword(const std::string& account, const std::string& password);
    // Where the sign-in panel's password box follows it.
    void offerChangedPassword(const std::string& account, const std::string& password);

    // ---- The pages' steps (LoginLayerPages.cpp) ----------------------------------------------
    // The account actions of the pages and the payment panel (23, 26 to 30, 33, 34); false
    // for any other tag.
    bool onPageItemClicked(int tag);
    // A tab of the notice panel (0 to 2) or of the activity panel (0 to 3) selected, and its
    // page loaded without the user's query.
    void openNoticeTab(int index);
    void openActivityTab(int index);
    // Closes the web view with the panels of tags 32, 34, 35 and 36.
    void closeWebViewOfPanel(int closeTag);

    // ---- Plain state ------------------------------------------------------------------------
    bool _firstStart = true;
    unsigned _faceId = 0;
    unsigned _gender = 0;
    unsigned _avatarPage = 0;
    std::int64_t _giftAmount = 0;
    std::unique_ptr<NetSocket> _socket;
    bool _connected = false;
    // A logon was sent and no reply of main command 1 has come: a close now is a failure.
    bool _awaitingLogonReply = false;
    // This session's accepted logon has stored the sign-in: a server that repeats the reply
    // stores nothing more (each store can reach the disk).
    bool _signInRemembered = false;
    // The tip on the layer is the sign-in's loading ring.
    bool _ringShown = false;
    RoomLists _roomLists;

    // ---- Bound from the scene file (74 nodes, each retained while bound) --------------------
    engine::RefPtr<engine::Layer> _mainPanel;
    engine::RefPtr<engine::Layer> _paymentPanel;
    engine::RefPtr<engine::Layer> _iosPaymentPanel;
    engine::RefPtr<engine::Layer> _wxPaymentPanel;
    engine::RefPtr<engine::Layer> _netPaymentPanel;
    engine::RefPtr<engine::Layer> _gameInfo;
    engine::RefPtr<engine::Layer> _yuanbaoPanel;
    engine::RefPtr<engine::Layer> _moregamePanel;
    engine::RefPtr<engine::Layer> _changeHeadPanel;
    engine::RefPtr<engine::Layer> _resetPwdPanel;
    engine::RefPtr<engine::Layer> _userPanel;
    engine::RefPtr<engine::Layer> _chgPwdPanel;
    engine::RefPtr<engine::Layer> _chgNickPanel;
    engine::RefPtr<engine::Layer> _bdMobilePanel;
    engine::RefPtr<engine::Layer> _messagePayPanel;
    engine::RefPtr<engine::Layer> _giftPanel;
    engine::RefPtr<engine::Layer> _loginPanel;
    engine::RefPtr<engine::Layer> _regPanel;
    engine::RefPtr<engine::Layer> _gameListPanel;
    engine::RefPtr<engine::Layer> _ddzPanel;
    engine::RefPtr<engine::Layer> _kravoPanel;
    engine::RefPtr<engine::MenuItemImage> _rememberPasswordBtn;
    engine::RefPtr<engine::MenuItemImage> _autoLoginBtn;
    engine::RefPtr<engine::MenuItemImage> _mainitem_0;
    engine::RefPtr<engine::MenuItemImage> _mainitem_1;
    engine::RefPtr<engine::MenuItemImage> _mainitem_2;
    engine::RefPtr<engine::MenuItemImage> _mainitem_3;
    engine::RefPtr<engine::Label> _lblVersion;
    engine::RefPtr<engine::MenuItemImage> _btnGongGao;
    engine::RefPtr<engine::MenuItemImage> _btnHuoDong;
    engine::RefPtr<engine::MenuItemImage> _btnShop;
    engine::RefPtr<engine::MenuItemImage> _btnPaiHang;
    engine::RefPtr<engine::MenuItemImage> _popNoticeClose;
    engine::RefPtr<engine::MenuItem> _btnGameListMainSelect0;
    engine::RefPtr<engine::MenuItem> _btnGameListMainSelect1;
    engine::RefPtr<engine::MenuItem> _btnGameListMainSelect2;
    engine::RefPtr<engine::MenuItem> _btnGameListMainSelectBtn0;
    engine::RefPtr<engine::MenuItem> _btnGameListMainSelectBtn1;
    engine::RefPtr<engine::MenuItem> _btnGameListMainSelectBtn2;
    engine::RefPtr<engine::MenuItem> _btnDDZMainSelect0;
    engine::RefPtr<engine::MenuItem> _btnDDZMainSelect1;
    engine::RefPtr<engine::MenuItem> _btnDDZMainSelect2;
    engine::RefPtr<engine::MenuItem> _btnKRAVOMainSelect0;
    engine::RefPtr<engine::MenuItem> _btnKRAVOMainSelect1;
    engine::RefPtr<engine::MenuItem> _btnKRAVOMainSelect2;
    engine::RefPtr<engine::Sprite> _regAvatar;
    engine::RefPtr<engine::Sprite> _chgAvatar;
    engine::RefPtr<engine::Label> _mpName;
    engine::RefPtr<engine::Sprite> _mpAvatar;
    engine::RefPtr<engine::Sprite> _regAvatarIcon[kAvatarsPerPage];
    engine::RefPtr<engine::Sprite> _chgAvatarIcon[kAvatarsPerPage];
    engine::RefPtr<engine::Sprite> _sprUserIcon;
    engine::RefPtr<engine::Label> _lblUserName;
    engine::RefPtr<engine::Label> _lblUserAccount;
    engine::RefPtr<engine::Label> _lblUserCoin;
    engine::RefPtr<engine::Label> _lblUserID;

    // ---- Built by onNodeLoaded --------------------------------------------------------------
    engine::RefPtr<engine::SpriteBatchNode> _loadingBatch;
    engine::RefPtr<engine::Sprite> _loadingSprite;
    engine::RefPtr<engine::ui::EditBox> _loginAccountBox;
    engine::RefPtr<engine::ui::EditBox> _loginPasswordBox;
    engine::RefPtr<engine::ui::EditBox> _regAccountBox;
    engine::RefPtr<engine::ui::EditBox> _regNicknameBox;
    engine::RefPtr<engine::ui::EditBox> _regPasswordBox;
    engine::RefPtr<engine::ui::EditBox> _regPasswordAgainBox;
    engine::RefPtr<engine::ui::EditBox> _regPhoneBox;
    engine::RefPtr<engine::ui::EditBox> _regImageCodeBox;
    engine::RefPtr<engine::ui::EditBox> _regSmsCodeBox;
    engine::RefPtr<engine::ui::EditBox> _bindPasswordBox;
    engine::RefPtr<engine::ui::EditBox> _bindPhoneBox;
    engine::RefPtr<engine::ui::EditBox> _bindImageCodeBox;
    engine::RefPtr<engine::ui::EditBox> _bindSmsCodeBox;
    engine::RefPtr<engine::ui::EditBox> _oldPasswordBox;
    engine::RefPtr<engine::ui::EditBox> _newPasswordBox;
    engine::RefPtr<engine::ui::EditBox> _newPasswordAgainBox;
    engine::RefPtr<engine::ui::EditBox> _resetAccountBox;
    engine::RefPtr<engine::ui::EditBox> _resetPasswordBox;
    engine::RefPtr<engine::ui::EditBox> _resetPasswordAgainBox;
    engine::RefPtr<engine::ui::EditBox> _resetImageCodeBox;
    engine::RefPtr<engine::ui::EditBox> _resetSmsCodeBox;
    engine::RefPtr<engine::ui::Text> _bdMobileNumber;
    engine::RefPtr<engine::Sprite> _phoneNumberPicture;
    engine::RefPtr<engine::Sprite> _noPhoneNumberPicture;
    engine::RefPtr<engine::Label> _coinLabel;
    engine::RefPtr<engine::ui::Button> _gameInfoTab[3];
    engine::RefPtr<engine::ui::Button> _yuanbaoTab[4];
    engine::RefPtr<engine::ui::Button> _helpButton;
    // Under the help picture while it shows: takes every touch, and one that ends closes it.
    engine::RefPtr<engine::LayerColor> _helpMask;
    // The code pictures: owned here (made with a count of 1, released once with the layer)
    // and held by their panels while on them.
    engine::RefPtr<NetImage> _regCodeImage;
    engine::RefPtr<NetImage> _bindCodeImage;
    engine::RefPtr<NetImage> _resetCodeImage;

    // ---- The account requests under way ---------------------------------------------------
    // The number of the last binding sent (its reply stores it) and the avatar of the last
    // change sent (its reply shows it).
    std::string _bindingPhone;
    unsigned _changedAvatar = 0;
    ReplyToken _replyToken;

    // ---- The shop and the pages -------------------------------------------------------------
    HallShop _shop{*this};
    engine::RefPtr<LayerWebView> _webView;
};
