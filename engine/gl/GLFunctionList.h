#pragma once
// The OpenGL ES entry points the engine calls, as one list that the dispatch table, its
// forwarding wrappers and the call recorder are all generated from, so the three never drift.
//
// X(return type, engine name, GL name, (parameters), (arguments))

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// Every function of OpenGL ES 2.0, linked directly from the GL library.
#define ENGINE_GL_CORE_FUNCTIONS(X)                                                                \
    X(void, activeTexture, glActiveTexture, (GLenum texture), (texture))                           \
    X(void, attachShader, glAttachShader, (GLuint program, GLuint shader), (program, shader))      \
    X(void, bindAttribLocation, glBindAttribLocation,                                              \
      (GLuint program, GLuint index, const GLchar* name), (program, index, name))                  \
    X(void, bindBuffer, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))            \
    X(void, bindFramebuffer, glBindFramebuffer, (GLenum target, GLuint framebuffer),               \
      (target, framebuffer))                                                                       \
    X(void, bindRenderbuffer, glBindRenderbuffer, (GLenum target, GLuint renderbuffer),            \
      (target, renderbuffer))                                                                      \
    X(void, bindTexture, glBindTexture, (GLenum target, GLuint texture), (target, texture))        \
    X(void, blendColor, glBlendColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),   \
      (red, green, blue, alpha))                                                                   \
    X(void, blendEquation, glBlendEquation, (GLenum mode), (mode))                                 \
    X(void, blendEquationSeparate, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha),    \
      (modeRGB, modeAlpha))                                                                        \
    X(void, blendFunc, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))          \
    X(void, blendFuncSeparate, glBlendFuncSeparate,                                                \
      (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha),            \
      (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))                                        \
    X(void, bufferData, glBufferData,                                                              \
      (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                            \
      (target, size, data, usage))                                                                 \
    X(void, bufferSubData, glBufferSubData,                                                        \
      (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),                         \
      (target, offset, size, data))                                                                \
    X(GLenum, checkFramebufferStatus, glCheckFramebufferStatus, (GLenum target), (target))         \
    X(void, clear, glClear, (GLbitfield mask), (mask))                                             \
    X(void, clearColor, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),   \
      (red, green, blue, alpha))                                                                   \
    X(void, clearDepthf, glClearDepthf, (GLfloat d), (d))                                          \
    X(void, clearStencil, glClearStencil, (GLint s), (s))                                          \
    X(void, colorMask, glColorMask,                                                                \
      (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),                           \
      (red, green, blue, alpha))                                                                   \
    X(void, compileShader, glCompileShader, (GLuint shader), (shader))                             \
    X(void, compressedTexImage2D, glCompressedTexImage2D,                                          \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,           \
       GLint border, GLsizei imageSize, const void* data),                                         \
      (target, level, internalformat, width, height, border, imageSize, data))                     \
    X(void, compressedTexSubImage2D, glCompressedTexSubImage2D,                                    \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,    \
       GLenum format, GLsizei imageSize, const void* data),                                        \
      (target, level, xoffset, yoffset, width, height, format, imageSize, data))                   \
    X(void, copyTexImage2D, glCopyTexImage2D,                                                      \
      (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,         \
       GLsizei height, GLint border),                                                              \
      (target, level, internalformat, x, y, width, height, border))                                \
    X(void, copyTexSubImage2D, glCopyTexSubImage2D,                                                \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,  \
       GLsizei height),                                                                            \
      (target, level, xoffset, yoffset, x, y, width, height))                                      \
    X(GLuint, createProgram, glCreateProgram, (void), ())                                          \
    X(GLuint, createShader, glCreateShader, (GLenum type), (type))                                 \
    X(void, cullFace, glCullFace, (GLenum mode), (mode))                                           \
    X(void, deleteBuffers, glDeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))      \
    X(void, deleteFramebuffers, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers),     \
      (n, framebuffers))                                                                           \
    X(void, deleteProgram, glDeleteProgram, (GLuint program), (program))                           \
    X(void, deleteRenderbuffers, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers),  \
      (n, renderbuffers))                                                                          \
    X(void, deleteShader, glDeleteShader, (GLuint shader), (shader))                               \
    X(void, deleteTextures, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))  \
    X(void, depthFunc, glDepthFunc, (GLenum func), (func))                                         \
    X(void, depthMask, glDepthMask, (GLboolean flag), (flag))                                      \
    X(void, depthRangef, glDepthRangef, (GLfloat n, GLfloat f), (n, f))                            \
    X(void, detachShader, glDetachShader, (GLuint program, GLuint shader), (program, shader))      \
    X(void, disable, glDisable, (GLenum cap), (cap))                                               \
    X(void, disableVertexAttribArray, glDisableVertexAttribArray, (GLuint index), (index))         \
    X(void, drawArrays, glDrawArrays, (GLenum mode, GLint first, GLsizei count),                   \
      (mode, first, count))                                                                        \
    X(void, drawElements, glDrawElements,                                                          \
      (GLenum mode, GLsizei count, GLenum type, const void* indices),                              \
      (mode, count, type, indices))                                                                \
    X(void, enable, glEnable, (GLenum cap), (cap))                                                 \
    X(void, enableVertexAttribArray, glEnableVertexAttribArray, (GLuint index), (index))           \
    X(void, finish, glFinish, (void), ())                                                          \
    X(void, flush, glFlush, (void), ())                                                            \
    X(void, framebufferRenderbuffer, glFramebufferRenderbuffer,                                    \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),          \
      (target, attachment, renderbuffertarget, renderbuffer))                                      \
    X(void, framebufferTexture2D, glFramebufferTexture2D,                                          \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),           \
      (target, attachment, textarget, texture, level))                                             \
    X(void, frontFace, glFrontFace, (GLenum mode), (mode))                                         \
    X(void, genBuffers, glGenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                 \
    X(void, generateMipmap, glGenerateMipmap, (GLenum target), (target))                           \
    X(void, genFramebuffers, glGenFramebuffers, (GLsizei n, GLuint * framebuffers),                \
      (n, framebuffers))                                                                           \
    X(void, genRenderbuffers, glGenRenderbuffers, (GLsizei n, GLuint * renderbuffers),             \
      (n, renderbuffers))                                                                          \
    X(void, genTextures, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))             \
    X(void, getActiveAttrib, glGetActiveAttrib,                                                    \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size,              \
       GLenum * type, GLchar * name),                                                              \
      (program, index, bufSize, length, size, type, name))                                         \
    X(void, getActiveUniform, glGetActiveUniform,                                                  \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size,              \
       GLenum * type, GLchar * name),                                                              \
      (program, index, bufSize, length, size, type, name))                                         \
    X(void, getAttachedShaders, glGetAttachedShaders,                                              \
      (GLuint program, GLsizei maxCount, GLsizei * count, GLuint * shaders),                       \
      (program, maxCount, count, shaders))                                                         \
    X(GLint, getAttribLocation, glGetAttribLocation, (GLuint program, const GLchar* name),         \
      (program, name))                                                                             \
    X(void, getBooleanv, glGetBooleanv, (GLenum pname, GLboolean * data), (pname, data))           \
    X(void, getBufferParameteriv, glGetBufferParameteriv,                                          \
      (GLenum target, GLenum pname, GLint * params), (target, pname, params))                      \
    X(GLenum, getError, glGetError, (void), ())                                                    \
    X(void, getFloatv, glGetFloatv, (GLenum pname, GLfloat * data), (pname, data))                 \
    X(void, getFramebufferAttachmentParameteriv, glGetFramebufferAttachmentParameteriv,            \
      (GLenum target, GLenum attachment, GLenum pname, GLint * params),                            \
      (target, attachment, pname, params))                                                         \
    X(void, getIntegerv, glGetIntegerv, (GLenum pname, GLint * data), (pname, data))               \
    X(void, getProgramiv, glGetProgramiv, (GLuint program, GLenum pname, GLint * params),          \
      (program, pname, params))                                                                    \
    X(void, getProgramInfoLog, glGetProgramInfoLog,                                                \
      (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog),                       \
      (program, bufSize, length, infoLog))                                                         \
    X(void, getRenderbufferParameteriv, glGetRenderbufferParameteriv,                              \
      (GLenum target, GLenum pname, GLint * params), (target, pname, params))                      \
    X(void, getShaderiv, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params),             \
      (shader, pname, params))                                                                     \
    X(void, getShaderInfoLog, glGetShaderInfoLog,                                                  \
      (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog),                        \
      (shader, bufSize, length, infoLog))                                                          \
    X(void, getShaderPrecisionFormat, glGetShaderPrecisionFormat,                                  \
      (GLenum shadertype, GLenum precisiontype, GLint * range, GLint * precision),                 \
      (shadertype, precisiontype, range, precision))                                               \
    X(void, getShaderSource, glGetShaderSource,                                                    \
      (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * source),                         \
      (shader, bufSize, length, source))                                                           \
    X(const GLubyte*, getString, glGetString, (GLenum name), (name))                               \
    X(void, getTexParameterfv, glGetTexParameterfv,                                                \
      (GLenum target, GLenum pname, GLfloat * params), (target, pname, params))                    \
    X(void, getTexParameteriv, glGetTexParameteriv, (GLenum target, GLenum pname, GLint * params), \
      (target, pname, params))                                                                     \
    X(void, getUniformfv, glGetUniformfv, (GLuint program, GLint location, GLfloat * params),      \
      (program, location, params))                                                                 \
    X(void, getUniformiv, glGetUniformiv, (GLuint program, GLint location, GLint * params),        \
      (program, location, params))                                                                 \
    X(GLint, getUniformLocation, glGetUniformLocation, (GLuint program, const GLchar* name),       \
      (program, name))                                                                             \
    X(void, getVertexAttribfv, glGetVertexAttribfv,                                                \
      (GLuint index, GLenum pname, GLfloat * params), (index, pname, params))                      \
    X(void, getVertexAttribiv, glGetVertexAttribiv, (GLuint index, GLenum pname, GLint * params),  \
      (index, pname, params))                                                                      \
    X(void, getVertexAttribPointerv, glGetVertexAttribPointerv,                                    \
      (GLuint index, GLenum pname, void** pointer), (index, pname, pointer))                       \
    X(void, hint, glHint, (GLenum target, GLenum mode), (target, mode))                            \
    X(GLboolean, isBuffer, glIsBuffer, (GLuint buffer), (buffer))                                  \
    X(GLboolean, isEnabled, glIsEnabled, (GLenum cap), (cap))                                      \
    X(GLboolean, isFramebuffer, glIsFramebuffer, (GLuint framebuffer), (framebuffer))              \
    X(GLboolean, isProgram, glIsProgram, (GLuint program), (program))                              \
    X(GLboolean, isRenderbuffer, glIsRenderbuffer, (GLuint renderbuffer), (renderbuffer))          \
    X(GLboolean, isShader, glIsShader, (GLuint shader), (shader))                                  \
    X(GLboolean, isTexture, glIsTexture, (GLuint texture), (texture))                              \
    X(void, lineWidth, glLineWidth, (GLfloat width), (width))                                      \
    X(void, linkProgram, glLinkProgram, (GLuint program), (program))                               \
    X(void, pixelStorei, glPixelStorei, (GLenum pname, GLint param), (pname, param))               \
    X(void, polygonOffset, glPolygonOffset, (GLfloat factor, GLfloat units), (factor, units))      \
    X(void, readPixels, glReadPixels,                                                              \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels), \
      (x, y, width, height, format, type, pixels))                                                 \
    X(void, releaseShaderCompiler, glReleaseShaderCompiler, (void), ())                            \
    X(void, renderbufferStorage, glRenderbufferStorage,                                            \
      (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),                       \
      (target, internalformat, width, height))                                                     \
    X(void, sampleCoverage, glSampleCoverage, (GLfloat value, GLboolean invert), (value, invert))  \
    X(void, scissor, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height),                 \
      (x, y, width, height))                                                                       \
    X(void, shaderBinary, glShaderBinary,                                                          \
      (GLsizei count, const GLuint* shaders, GLenum binaryFormat, const void* binary,              \
       GLsizei length),                                                                            \
      (count, shaders, binaryFormat, binary, length))                                              \
    X(void, shaderSource, glShaderSource,                                                          \
      (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),            \
      (shader, count, string, length))                                                             \
    X(void, stencilFunc, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))  \
    X(void, stencilFuncSeparate, glStencilFuncSeparate,                                            \
      (GLenum face, GLenum func, GLint ref, GLuint mask), (face, func, ref, mask))                 \
    X(void, stencilMask, glStencilMask, (GLuint mask), (mask))                                     \
    X(void, stencilMaskSeparate, glStencilMaskSeparate, (GLenum face, GLuint mask), (face, mask))  \
    X(void, stencilOp, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass),                     \
      (fail, zfail, zpass))                                                                        \
    X(void, stencilOpSeparate, glStencilOpSeparate,                                                \
      (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass), (face, sfail, dpfail, dppass))    \
    X(void, texImage2D, glTexImage2D,                                                              \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,            \
       GLint border, GLenum format, GLenum type, const void* pixels),                              \
      (target, level, internalformat, width, height, border, format, type, pixels))                \
    X(void, texParameterf, glTexParameterf, (GLenum target, GLenum pname, GLfloat param),          \
      (target, pname, param))                                                                      \
    X(void, texParameterfv, glTexParameterfv,                                                      \
      (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))               \
    X(void, texParameteri, glTexParameteri, (GLenum target, GLenum pname, GLint param),            \
      (target, pname, param))                                                                      \
    X(void, texParameteriv, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params),  \
      (target, pname, params))                                                                     \
    X(void, texSubImage2D, glTexSubImage2D,                                                        \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,    \
       GLenum format, GLenum type, const void* pixels),                                            \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                      \
    X(void, uniform1f, glUniform1f, (GLint location, GLfloat v0), (location, v0))                  \
    X(void, uniform1fv, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value),       \
      (location, count, value))                                                                    \
    X(void, uniform1i, glUniform1i, (GLint location, GLint v0), (location, v0))                    \
    X(void, uniform1iv, glUniform1iv, (GLint location, GLsizei count, const GLint* value),         \
      (location, count, value))                                                                    \
    X(void, uniform2f, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))  \
    X(void, uniform2fv, glUniform2fv, (GLint location, GLsizei count, const GLfloat* value),       \
      (location, count, value))                                                                    \
    X(void, uniform2i, glUniform2i, (GLint location, GLint v0, GLint v1), (location, v0, v1))      \
    X(void, uniform2iv, glUniform2iv, (GLint location, GLsizei count, const GLint* value),         \
      (location, count, value))                                                                    \
    X(void, uniform3f, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2),          \
      (location, v0, v1, v2))                                                                      \
    X(void, uniform3fv, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value),       \
      (location, count, value))                                                                    \
    X(void, uniform3i, glUniform3i, (GLint location, GLint v0, GLint v1, GLint v2),                \
      (location, v0, v1, v2))                                                                      \
    X(void, uniform3iv, glUniform3iv, (GLint location, GLsizei count, const GLint* value),         \
      (location, count, value))                                                                    \
    X(void, uniform4f, glUniform4f,                                                                \
      (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),                            \
      (location, v0, v1, v2, v3))                                                                  \
    X(void, uniform4fv, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value),       \
      (location, count, value))                                                                    \
    X(void, uniform4i, glUniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3),      \
      (location, v0, v1, v2, v3))                                                                  \
    X(void, uniform4iv, glUniform4iv, (GLint location, GLsizei count, const GLint* value),         \
      (location, count, value))                                                                    \
    X(void, uniformMatrix2fv, glUniformMatrix2fv,                                                  \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),                  \
      (location, count, transpose, value))                                                         \
    X(void, uniformMatrix3fv, glUniformMatrix3fv,                                                  \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),                  \
      (location, count, transpose, value))                                                         \
    X(void, uniformMatrix4fv, glUniformMatrix4fv,                                                  \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),                  \
      (location, count, transpose, value))                                                         \
    X(void, useProgram, glUseProgram, (GLuint program), (program))                                 \
    X(void, validateProgram, glValidateProgram, (GLuint program), (program))                       \
    X(void, vertexAttrib1f, glVertexAttrib1f, (GLuint index, GLfloat x), (index, x))               \
    X(void, vertexAttrib1fv, glVertexAttrib1fv, (GLuint index, const GLfloat* v), (index, v))      \
    X(void, vertexAttrib2f, glVertexAttrib2f, (GLuint index, GLfloat x, GLfloat y), (index, x, y)) \
    X(void, vertexAttrib2fv, glVertexAttrib2fv, (GLuint index, const GLfloat* v), (index, v))      \
    X(void, vertexAttrib3f, glVertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z),     \
      (index, x, y, z))                                                                            \
    X(void, vertexAttrib3fv, glVertexAttrib3fv, (GLuint index, const GLfloat* v), (index, v))      \
    X(void, vertexAttrib4f, glVertexAttrib4f,                                                      \
      (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w))             \
    X(void, vertexAttrib4fv, glVertexAttrib4fv, (GLuint index, const GLfloat* v), (index, v))      \
    X(void, vertexAttribPointer, glVertexAttribPointer,                                            \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                \
       const void* pointer),                                                                       \
      (index, size, type, normalized, stride, pointer))                                            \
    X(void, viewport, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height),               \
      (x, y, width, height))

// Extension functions, looked up through eglGetProcAddress once a context exists. Where the
// driver lacks one, the table keeps a stand-in that does nothing and returns zero; callers
// check the extension string (through the engine configuration) before relying on them.
// blitFramebuffer is OpenGL ES 3.0's; the platform presents a window by it where the context
// is 3.0 or later (Mesa hands one out for an ES 2.0 request).
#define ENGINE_GL_EXTENSION_FUNCTIONS(X)                                                          \
    X(void, bindVertexArrayOES, glBindVertexArrayOES, (GLuint array), (array))                    \
    X(void, deleteVertexArraysOES, glDeleteVertexArraysOES, (GLsizei n, const GLuint* arrays),    \
      (n, arrays))                                                                                \
    X(void, genVertexArraysOES, glGenVertexArraysOES, (GLsizei n, GLuint * arrays), (n, arrays))  \
    X(GLboolean, isVertexArrayOES, glIsVertexArrayOES, (GLuint array), (array))                   \
    X(void*, mapBufferOES, glMapBufferOES, (GLenum target, GLenum access), (target, access))      \
    X(GLboolean, unmapBufferOES, glUnmapBufferOES, (GLenum target), (target))                     \
    X(void, getBufferPointervOES, glGetBufferPointervOES,                                         \
      (GLenum target, GLenum pname, void** params), (target, pname, params))                      \
    X(void, discardFramebufferEXT, glDiscardFramebufferEXT,                                       \
      (GLenum target, GLsizei numAttachments, const GLenum* attachments),                         \
      (target, numAttachments, attachments))                                                      \
    X(void, blitFramebuffer, glBlitFramebuffer,                                                   \
      (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, \
       GLint dstY1, GLbitfield mask, GLenum filter),                                              \
      (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))
