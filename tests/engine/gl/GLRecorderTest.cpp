/*
 * Checks that a live GLRecorder captures each call made through engine::gles, in order, with the
 * name and the arguments joined into one string, while still passing the call to the real context.
 * Recorders nest: the innermost one receives the calls, and ending it brings back the outer one
 * and finally the original dispatch.
 */
#include "engine/gl/GLRecorder.h"

#include <gtest/gtest.h>

#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::GLDispatch;
using engine::GLRecorder;
using test_support::GLTest;

using GLRecorderTest = GLTest;

TEST_F(GLRecorderTest, RecordsCallsInOrderWithTheirArguments) {
    GLRecorder recorder;
    engine::gles::activeTexture(GL_TEXTURE3);
    engine::gles::bindTexture(GL_TEXTURE_2D, 0);
    // Program 0 has no uniforms, so the location is -1, which the glUniform2f record below shows.
    const GLint location = engine::gles::getUniformLocation(0, "u_color");
    engine::gles::uniform2f(location, 0.5f, -2.0f);

    ASSERT_EQ(recorder.calls().size(), 4u);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glActiveTexture", "glBindTexture",
                                                          "glGetUniformLocation", "glUniform2f"}));
    EXPECT_EQ(recorder.calls()[0].args, std::to_string(GL_TEXTURE3));
    EXPECT_EQ(recorder.calls()[1].args, std::to_string(GL_TEXTURE_2D) + ", 0");
    EXPECT_EQ(recorder.calls()[2].args, "0, \"u_color\"");
    // Floats print in short form: 0.5f and -2.0f become "0.5" and "-2".
    EXPECT_EQ(recorder.count("glUniform2f", "-1, 0.5, -2"), 1);
    // Makes unit 0 active again for later tests sharing the context.
    engine::gles::activeTexture(GL_TEXTURE0);
}

TEST_F(GLRecorderTest, ForwardsCallsSoTheContextStillChanges) {
    GLRecorder recorder;
    engine::gles::clearColor(0, 1, 0, 1);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    engine::gles::readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Green reads 255 only if the forwarded clear reached the context.
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(recorder.count("glClear"), 1);
}

TEST_F(GLRecorderTest, InnerRecorderTakesTheCallsAndEndingItRestoresTheOuter) {
    // Saved so the end of the test can show that the original dispatch returns once no recorder
    // lives.
    const GLDispatch* before = &GLDispatch::active();
    {
        GLRecorder outer;
        engine::gles::flush();
        {
            GLRecorder inner;
            engine::gles::finish();
            EXPECT_EQ(inner.names(), std::vector<std::string>{"glFinish"});
        }
        engine::gles::flush();
        EXPECT_EQ(outer.names(), (std::vector<std::string>{"glFlush", "glFlush"}));
        outer.clear();
        EXPECT_TRUE(outer.calls().empty());
    }
    EXPECT_EQ(&GLDispatch::active(), before);
    EXPECT_EQ(GLRecorder::current(), nullptr);
}

}  // namespace
