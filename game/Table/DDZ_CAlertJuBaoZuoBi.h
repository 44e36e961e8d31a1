#pragma once
// DDZ_CAlertJuBaoZuoBi: the report-cheating dialog of the classic table (ReportCheatDialog),
// in the upper middle of the window. The table layer makes one per report (the next report
// replaces it) and shows it with setText; the report button hands the report to the classic
// scene through its actions (ClassicTableActions::sendReportCheat).
//
// The scene the report goes to is process-wide (setText remembers it for every dialog); the
// scene forgets itself there when it goes (forgetScene), so a dialog never reports to a scene
// that is gone.
//
// Main thread only.

#include "game/Table/ReportCheatDialog.h"

class ClassicTableActions;

class DDZ_CAlertJuBaoZuoBi : public ReportCheatDialog {
  public:
    // Where the background sits above the window's centre.
    static constexpr float kRaise = 100.0f;

    // Autoreleased; null when the dialog cannot be made.
    static DDZ_CAlertJuBaoZuoBi* create();

    // Remembers the scene the report goes to, shows the UTF-8 text as the second line and
    // shows the dialog.
    void setText(const char* text, ClassicTableActions* scene);

    // The scene reports go to, and the scene's way of leaving: when `scene` is the one
    // remembered, it is forgotten.
    static ClassicTableActions* rememberedScene();
    static void forgetScene(const ClassicTableActions* scene);

  protected:
    DDZ_CAlertJuBaoZuoBi();

  private:
    void layOut(const engine::Size& size) override;
    RoomTableActions* reportScene() const override;
};
