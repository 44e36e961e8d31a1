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
// The layer owns the login-server connection and is its delegate. The sign-in session
// (issue 35), the account web interface (issue 36) and the store and the web pages (issue 37)
// fill in the handlers that are seams here; what this layer does already: the binding tables,
// the screen it builds, the shop check before sign-in, closing panels, the avatar lists and
// updateUserInfo.
//
// Every bound node, box and button is held in a RefPtr and released exactly once when the
// layer goes, whether or not it is on the screen at that moment.
//
// Main thread only; the connection's receive thread never calls into the layer.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scenefile/NodeLoaderListener.h"
#include "engine/scenefile/SceneMemberVariableAssigner.h"
#include "engine/scenefile/SceneSelectorResolver.h"
#include "engine/ui/EditBox.h"
#include "game/Login/AccountRequests.h"
#include "game/Login/ReplyToken.h"
#include "game/Net/NetSocket.h"

class NetImage;
struct AccountReplyFields;
namespace engine {
class Label;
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
                   public NetSocket::Delegate {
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

    // A new autoreleased layer, or null. Made by the scene file's node loader.
    static LoginLayer* create();

    bool init() override;

    // Called by IndexScene right after the scene file is read: keeps the first-start flag.
    // The sign-in decision (remembered account, automatic sign-in, delayed sign-in) is the
    // sign-in flow's (issue 35).
    void setup(engine::Node* root, bool firstStart, bool delayedLogin);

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
    void onPayMentItemClicked(engine::Ref* sender);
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

    // The one handler of the account replies (main thread, from the HTTP client).
    void onHttpRequestCompleted(engine::network::HttpClient* client,
                                engine::network::HttpResponse* response);
    // Sends the registration of the registration panel's boxes.
    void requestRegister();
    // Makes avatar n the chosen one and shows it on the panels that are shown.
    void setRegAvatar(unsigned n);
    // The sign-in flow's: the sign-in panel in place of the loading animation; signing out.
    void hideLoading();
    void logout();

    // The edit-box delegate: Return does nothing here.
    void editBoxReturn(engine::ui::EditBox* box) override;

    // ---- The login-server connection (the session is issue 35's) ----------------------------

    void OnConnectSuccess() override;
    void OnError(const char* text) override;
    void OnClose(const tagPacketHead* head) override;
    void OnRecv(const tagPacketHead* head, void* body, int bodySize) override;
    // The connection's per-frame pump.
    void update(float delta) override;

    // ---- What tests and the screen's other parts read ---------------------------------------

    // A bound member by its scene-file name ("mainPanel", "regAvatarList3"), or null.
    engine::Node* boundNode(const std::string& name) const;
    // The names of the member-variable and selector tables.
    static std::vector<std::string> memberNames();
    static std::vector<std::string> selectorNames();

    bool isFirstStart() const { return _firstStart; }
    unsigned faceId() const { return _faceId; }
    unsigned gender() const { return _gender; }
    unsigned avatarPage() const { return _avatarPage; }
    engine::Label* coinLabel() const { return _coinLabel.get(); }
    engine::ui::EditBox* loginAccountBox() const { return _loginAccountBox.get(); }
    engine::ui::EditBox* loginPasswordBox() const { return _loginPasswordBox.get(); }
    engine::ui::Button* helpButton() const { return _helpButton.get(); }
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
    using Binder = std::function<bool(LoginLayer&, engine::Node*, const char*)>;
    static const std::map<std::string, Binder>& memberBinders();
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

    // Adds or removes a panel of the layer (removal without cleanup); null is ignored.
    void showPanel(engine::Node* panel);
    void hidePanel(engine::Node* panel);
    bool isShown(const engine::Node* panel) const;
    // The input-check tip: showTip of kind 1, removed after 1.5 s.
    void showInputTip(const std::string& text);

    // ---- The account web interface's steps (LoginLayerAccount.cpp) -------------------------
    void buildCodeImages();
    AccountCallback accountReplyCallback();
    // A tip of `kind` taken away after `seconds`, replacing the tip shown and its removal.
    void showAccountTip(const std::string& text, int kind, float seconds);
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
    bool applyAccountReply(const AccountReplyFields& reply);
    bool onRegReply(const AccountReplyFields& reply);
    bool onCodeReply(const AccountReplyFields& reply, engine::Node* panel, NetImage* image);
    bool onChangeAvatarReply(const AccountReplyFields& reply);
    bool onChangePasswordReply(const AccountReplyFields& reply);
    bool onBindingReply(const AccountReplyFields& reply);
    bool onPayOrderReply(const AccountReplyFields& reply);
    // Where a remembered password follows a change of the signed-in account's password.
    void rememberChangedPassword(const std::string& account, const std::string& password);

    // ---- Plain state ------------------------------------------------------------------------
    bool _firstStart = true;
    unsigned _faceId = 0;
    unsigned _gender = 0;
    unsigned _avatarPage = 0;
    std::unique_ptr<NetSocket> _socket;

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
    engine::RefPtr<engine::Layer> _chgPasswordPanel;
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
};
