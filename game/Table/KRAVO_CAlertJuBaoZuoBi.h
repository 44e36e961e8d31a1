#pragma once
// KRAVO_CAlertJuBaoZuoBi: the report-cheating dialog of the regional table (ReportCheatDialog),
// in the middle of the window, its message wrapped in the picture's width. The table layer
// makes one per report (the next report replaces it) and shows it with setText; the report
// button hands the report to the regional scene (RegionalTableActions::sendReportCheat).
//
// The scene the report goes to is process-wide (setText remembers it for every regional
// dialog, apart from the classic table's); the scene forgets itself there when it is
// destroyed (forgetScene), so a dialog never reports to a scene that is gone.
//
// Main thread only.

#include "game/Table/ReportCheatDialog.h"

class RegionalTableActions;

class KRAVO_CAlertJuBaoZuoBi : public ReportCheatDialog {
  public:
    // Where the background sits above the window's centre.
    static constexpr float kRaise = 20.0f;

    // Autoreleased; null when the dialog cannot be made.
    static KRAVO_CAlertJuBaoZuoBi* create();

    // Remembers the scene the report goes to, shows the UTF-8 text as the second line and
    // shows the dialog.
    void setText(const char* text, RegionalTableActions* scene);

    // The scene reports go to; a scene that goes forgets itself here (when it is the one
    // remembered).
    static RegionalTableActions* rememberedScene();
    static void forgetScene(const RegionalTableActions* scene);

  protected:
    KRAVO_CAlertJuBaoZuoBi();

  private:
    void layOut(const engine::Size& size) override;
    RoomTableActions* reportScene() const override;
};
