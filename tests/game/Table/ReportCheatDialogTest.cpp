// The report-cheating dialog of both tables, word for word: the question and the second line,
// which says whether the player has bound a telephone number, as each table's report button
// opens the dialog. The texts are written out here, not taken from the code's constants, so
// that a changed character in either shows.

#include "game/Table/ReportCheatDialog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/DDZ_CAlertJuBaoZuoBi.h"
#include "game/Table/DDZ_GameLayer.h"
#include "game/Table/KRAVO_CAlertJuBaoZuoBi.h"
#include "game/Table/KRAVO_GameLayer.h"
#include "tests/support/TableHarness.h"

namespace {

using test_support::TableHarness;
using TouchEventType = engine::ui::Widget::TouchEventType;

constexpr const char* kQuestion = "您确定要举报本局游戏有人作弊吗?";
constexpr const char* kNoPhone = "您还没有绑定手机,请尽快到“设置”里绑定手机以方便客服联系您！";
constexpr const char* kThanks = "感谢您对我们游戏的支持，您的情况已经提交给在线GM进行关注！";

// Makes the table layer with its chairs set, not yet in a scene.
template <class Layer>
engine::Node* makeTable() {
    Layer* layer = Layer::create();
    if (!layer) return nullptr;
    layer->setOwnChair(1);
    layer->setSeats();
    return layer;
}

// Presses the table's report button; the dialog it opened, or null.
template <class Layer>
ReportCheatDialog* pressReport(engine::Node* table) {
    auto* layer = static_cast<Layer*>(table);
    layer->onButtonTouch(layer->getReportButton(), TouchEventType::ENDED);
    return layer->getReportDialog();
}

struct ReportTable {
    const char* name;
    TableHarness::TableSheet sheet;
    engine::Node* (*make)();
    ReportCheatDialog* (*press)(engine::Node* table);
};

void PrintTo(const ReportTable& table, std::ostream* out) { *out << table.name; }

const ReportTable kClassic = {"Classic", TableHarness::TableSheet::Classic,
                              makeTable<DDZ_GameLayer>, pressReport<DDZ_GameLayer>};
const ReportTable kRegional = {"Regional", TableHarness::TableSheet::Regional,
                               makeTable<KRAVO_GameLayer>, pressReport<KRAVO_GameLayer>};

class ReportCheatDialogTest : public TableHarness,
                              public ::testing::WithParamInterface<ReportTable> {
  protected:
    TableSheet tableSheet() const override { return GetParam().sheet; }

    void TearDown() override {
        GlobalUserData::Instance()->m_strPhone.clear();
        TableHarness::TearDown();
    }
};

TEST_P(ReportCheatDialogTest, AsksItsQuestionAndSaysWhetherATelephoneNumberIsBound) {
    engine::Node* table = GetParam().make();
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
    advanceFrames(1);
    const struct {
        const char* phone;
        const char* message;
    } cases[] = {
        {"", kNoPhone},
        {"13800138000", kThanks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        GlobalUserData::Instance()->m_strPhone = c.phone;
        ReportCheatDialog* dialog = GetParam().press(table);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(kQuestion, dialog->getQuestionLabel()->getString());
        EXPECT_EQ(c.message, dialog->getMessageLabel()->getString());
    }
}

INSTANTIATE_TEST_SUITE_P(BothTables, ReportCheatDialogTest, ::testing::Values(kClassic, kRegional),
                         [](const ::testing::TestParamInfo<ReportTable>& paramInfo) {
                             return std::string(paramInfo.param.name);
                         });

}  // namespace
