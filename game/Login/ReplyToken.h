#pragma once
// ReplyToken: a receiver's mark of life for the replies it waits for. The receiver (the hall
// layer, each code picture) holds the token; the callback of each request it sends holds a
// weak view of it. Once the receiver is gone, or has revoked the token, the view has expired
// and the callback drops its reply instead of reaching a receiver that is no longer there.
//
// Main thread only: the views are checked where the callbacks run.

#include <memory>

class ReplyToken {
  public:
    using View = std::weak_ptr<const void>;

    ReplyToken() : _alive(std::make_shared<char>(0)) {}
    ReplyToken(const ReplyToken&) = delete;
    ReplyToken& operator=(const ReplyToken&) = delete;

    // A view for one more callback.
    View view() const { return _alive; }
    // Every view handed out so far expires; later views watch a fresh token.
    void revoke() { _alive = std::make_shared<char>(0); }

  private:
    std::shared_ptr<char> _alive;
};
