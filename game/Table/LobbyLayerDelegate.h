#pragma once
// What the panel between games tells its game scene: the player asked to sit down at a new
// table, or to leave for the hall. Both game scenes implement it.

class LobbyLayerDelegate {
  public:
    virtual void onContinueGame() = 0;
    virtual void onExitGame() = 0;

  protected:
    ~LobbyLayerDelegate() = default;  // scenes are never deleted through this interface
};
