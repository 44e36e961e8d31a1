/*
 * Fetches a code picture by HTTP POST and shows it as a sprite, or as a one-item menu that fetches
 * again when tapped. fetch counts the request as pending and sends it with a callback that holds a
 * weak view of the token. A live reply goes to onHttpRequestCompleted, which lowers the count,
 * takes away the node shown before and builds the new one. cancelRequest revokes the token so that
 * replies still under way are dropped, and sets the count to zero.
 */
#include "game/Login/NetImage.h"

#include <new>

#include "engine/core/RefPtr.h"
#include "engine/log/Log.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "game/Login/AccountRequests.h"

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

NetImage* NetImage::create(const std::string& address, bool clickable) {
    auto* image = new (std::nothrow) NetImage();
    if (image == nullptr) return nullptr;
    if (!image->initWithClickable(clickable)) {
        // The node was made with a count of 1 and not autoreleased, so release frees it.
        image->release();
        return nullptr;
    }
    // With an empty address the node starts empty, and the caller fetches later.
    if (!address.empty()) image->fetch(address);
    return image;
}

bool NetImage::initWithClickable(bool clickable) {
    if (!engine::Node::init()) return false;
    _clickable = clickable;
    return true;
}

void NetImage::fetch(const std::string& address) {
    _address = address;
    // adopt takes over the reference that new gave, so no extra retain is added.
    const auto request = engine::RefPtr<HttpRequest>::adopt(new (std::nothrow) HttpRequest());
    // Allocation failed: nothing is sent and the pending count stays as it was.
    if (!request) return;
    request->setUrl(address);
    request->setRequestType(HttpRequest::Type::POST);
    request->setResponseCallback(
        [view = _token.view(), this](HttpClient* client, HttpResponse* response) {
            // An expired view means the node was destroyed or cancelRequest revoked the token, so
            // the reply must not reach this.
            if (view.expired()) {
                engine::log(
                    "NetImage: a code picture arrived after its image was released; "
                    "dropped");
                return;
            }
            onHttpRequestCompleted(client, response);
        });
    request->setTag(kRequestTag);
    const std::string body = "doaction=getcode&rand=" + std::to_string(accountRand());
    request->setRequestData(body.data(), body.size());
    // Counted before sending, so a reply delivered straight away still finds its fetch counted.
    ++_pendingFetches;
    sendAccountRequest(request.get(), kRequestSeconds, true);
}

void NetImage::onHttpRequestCompleted(HttpClient* /*client*/, HttpResponse* response) {
    // Guarded so the count never goes below zero, for example for a reply to a fetch made before
    // cancelRequest set it to zero.
    if (_pendingFetches > 0) --_pendingFetches;
    // A failed transfer returns before anything is removed, so the previous picture stays shown.
    if (response == nullptr || !response->isSucceed()) return;
    // Removed before decoding, so a body that cannot be decoded leaves the node empty rather than
    // still showing the old picture.
    removeShownNode();

    const std::vector<char>& bytes = response->responseData();
    const auto image = engine::RefPtr<engine::Image>::adopt(new (std::nothrow) engine::Image());
    // Bytes from the network: PNG or JPEG only, sized before decoding.
    if (!image ||
        !image->initWithPngOrJpegData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<ssize_t>(bytes.size()))) {
        engine::log("NetImage initWithImageData failed!");
        return;
    }
    const auto texture =
        engine::RefPtr<engine::Texture2D>::adopt(new (std::nothrow) engine::Texture2D());
    if (!texture || !texture->initWithImage(image.get())) {
        engine::log("NetImage: the code picture cannot be made a texture");
        return;
    }
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture.get());
    if (sprite == nullptr) return;
    engine::Node* shown = sprite;
    // When clickable, the sprite goes into a menu item whose tap fetches again from the stored
    // address, and the menu sits at this node's origin.
    if (_clickable) {
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(
            sprite, nullptr, [this](engine::Ref*) { fetch(_address); });
        engine::Menu* menu = item ? engine::Menu::create(item, nullptr) : nullptr;
        if (menu == nullptr) return;
        menu->setAnchorPoint(engine::Vec2::ZERO);
        menu->setPosition(engine::Vec2::ZERO);
        shown = menu;
    }
    addChild(shown);
    // _shown is not retained: the child list keeps the node alive until removeShownNode takes it
    // out.
    _shown = shown;
}

void NetImage::cancelRequest() {
    // A cancelled picture leaves the screen's life first: its tap, actions and timers stop.
    // A node that is not running has had its exit handling already (or never entered).
    if (isRunning()) onExit();
    // Every view captured so far expires, and fetches made after this get views of the fresh
    // token.
    _token.revoke();
    // Set to zero because the revoked replies never reach onHttpRequestCompleted to lower it.
    _pendingFetches = 0;
}

void NetImage::removeShownNode() {
    // Nothing is shown before the first picture, or after the last decode failed.
    if (_shown == nullptr) return;
    removeChild(_shown, true);
    _shown = nullptr;
}
