#include "engine/app/Director.h"
#include "engine/core/DirectorServices.h"
#include "engine/renderer/Renderer.h"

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

}  // namespace
