#include "engine/app/Director.h"
#include "engine/core/DirectorServices.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/FontTextureSource.h"
#include "engine/scene/SceneServices.h"

#include <gtest/gtest.h>

namespace {

using engine::Director;
using engine::DirectorServices;
using engine::Mat4;
using Stack = Director::MatrixStackType;

TEST(Director, IsTheGLLayersSourceOfMatricesWhileItExists) {
    Director* director = Director::getInstance();
    Mat4 moved;
    Mat4::createTranslation(3.0f, 4.0f, 5.0f, &moved);
    Mat4 scaled;
    Mat4::createScale(2.0f, 2.0f, 1.0f, &scaled);
    director->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, moved);
    director->loadMatrix(Stack::MATRIX_STACK_PROJECTION, scaled);

    EXPECT_EQ(DirectorServices::get().getModelViewMatrix(), moved);
    EXPECT_EQ(DirectorServices::get().getProjectionMatrix(), scaled);

    DirectorServices::get().addDrawnBatches(2, 12);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 2);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 12);

    DirectorServices::get().resetMatrixStack();
    EXPECT_EQ(director->getMatrix(Stack::MATRIX_STACK_MODELVIEW), Mat4::IDENTITY);

    // Gone with the director: the stand-in answers identity again.
    director->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, moved);
    Director::destroyInstance();
    EXPECT_EQ(DirectorServices::get().getModelViewMatrix(), Mat4::IDENTITY);
}

// Every seam a lower layer reaches the director through is filled while the director lives and
// emptied when it goes, so nothing made afterwards can find a dead director.
TEST(Director, FillsTheLowerLayersSeamsWhileItExists) {
    Director* director = Director::getInstance();
    ASSERT_NE(engine::SceneServices::get(), nullptr);
    EXPECT_EQ(engine::SceneServices::get()->getEventDispatcher(), director->getEventDispatcher());
    EXPECT_EQ(engine::GroupCommand::getDefaultRenderer(), director->getRenderer());
    EXPECT_EQ(engine::FontTextureSource::get(), director->getTextureCache());
    EXPECT_EQ(DirectorServices::get().getScheduler(), director->getScheduler());

    Director::destroyInstance();
    EXPECT_EQ(engine::SceneServices::get(), nullptr);
    EXPECT_EQ(engine::GroupCommand::getDefaultRenderer(), nullptr);
    EXPECT_EQ(engine::FontTextureSource::get(), nullptr);
    EXPECT_EQ(DirectorServices::get().getScheduler(), nullptr);
}

}  // namespace
