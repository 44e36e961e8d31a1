#pragma once
// NetImage: the code picture (captcha) of the registration, binding and reset panels. It
// fetches a picture from the account endpoint ("doaction=getcode", on a thread of its own,
// 3 s), shows it centred on its own position and, when clickable, fetches a new one when
// tapped. The server keeps the code of the picture it drew last in the session its cookie
// names, which the later request carries.
//
// Each reply removes the picture shown before its own, so of several fetches the last reply
// is the one shown. A failed transfer keeps the picture shown; a body that is not a PNG or
// JPEG leaves the node empty until the next fetch. A reply that arrives after the node is
// gone, or after cancelRequest, is dropped (its callback holds a ReplyToken view).
//
// Main thread only.

#include <string>

#include "engine/scene/Node.h"
#include "game/Login/ReplyToken.h"

namespace engine {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace engine

class NetImage : public engine::Node {
  public:
    static constexpr const char* kRequestTag = "verifyCode";
    static constexpr int kRequestSeconds = 3;

    // A new node with a reference count of 1 that the caller owns (not autoreleased), or
    // null. With an address it fetches at once; the hall passes none and fetches when a panel
    // opens.
    static NetImage* create(const std::string& address, bool clickable);

    // Asks the address for a new picture ("doaction=getcode&rand=<0-99999>", POST).
    void fetch(const std::string& address);
    // Shows the picture of a reply (the HTTP client's callback, through the token).
    void onHttpRequestCompleted(engine::network::HttpClient* client,
                                engine::network::HttpResponse* response);
    // Runs the node's exit handling when it is running (its tap and its actions stop), then
    // drops the replies of the fetches under way.
    virtual void cancelRequest();

    bool isClickable() const { return _clickable; }
    const std::string& address() const { return _address; }
    // The fetches whose replies have not come yet.
    int pendingFetches() const { return _pendingFetches; }
    // The picture's sprite, or its one-item menu when clickable; null when none is shown.
    engine::Node* shownNode() const { return _shown; }

  protected:
    NetImage() = default;
    ~NetImage() override = default;
    bool initWithClickable(bool clickable);

  private:
    void removeShownNode();

    bool _clickable = false;
    std::string _address;
    int _pendingFetches = 0;
    // A child of this node while shown (the child list holds it).
    engine::Node* _shown = nullptr;
    ReplyToken _token;
};
