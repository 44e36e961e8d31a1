#pragma once
// What the hand tells its table layer: the selection changed (after every card that is
// raised or lowered). The regional table enables its play and report buttons from it; the
// classic table ignores it.

class CardLayerDelegate {
  public:
    virtual void onCardSelectChanged() = 0;

  protected:
    ~CardLayerDelegate() = default;  // table layers are never deleted through this interface
};
