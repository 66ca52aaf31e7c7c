#pragma once
// The OpenGL 3.3 core API for the device's code. On Linux, libepoxy resolves every entry
// point at run time. On Windows, opengl32.dll exports only OpenGL 1.1 and the rest must be
// asked of the driver with wglGetProcAddress while a context is current: the functions of
// GlFunctions.inc are pointers here, under the GL names, filled by LoadGlFunctions (the
// WGL context does so when its first context is made).

#ifdef _WIN32

// <GL/glcorearb.h> includes <windows.h> when APIENTRY is not defined. The GL header must not
// bring the Windows headers (and their macros) to every file of the device, so APIENTRY is
// given its Windows meaning for the declarations here and taken back afterwards.
#ifndef APIENTRY
#define APIENTRY __stdcall
#define LUMETRA_GL_OWN_APIENTRY
#endif
#include <GL/glcorearb.h>
#ifdef LUMETRA_GL_OWN_APIENTRY
#undef APIENTRY
#undef APIENTRYP
#undef LUMETRA_GL_OWN_APIENTRY
#endif

#define LUMETRA_GL_FUNCTION(type, name) extern type lumetra_##name;
#include "platform/render/GlFunctions.inc"
#undef LUMETRA_GL_FUNCTION

// The GL names call the loaded pointers (one line for each entry of GlFunctions.inc).
#define glActiveTexture lumetra_glActiveTexture
#define glAttachShader lumetra_glAttachShader
#define glBindBuffer lumetra_glBindBuffer
#define glBindBufferBase lumetra_glBindBufferBase
#define glBindFramebuffer lumetra_glBindFramebuffer
#define glBindRenderbuffer lumetra_glBindRenderbuffer
#define glBindSampler lumetra_glBindSampler
#define glBindTexture lumetra_glBindTexture
#define glBindVertexArray lumetra_glBindVertexArray
#define glBlendEquation lumetra_glBlendEquation
#define glBlendFunc lumetra_glBlendFunc
#define glBlitFramebuffer lumetra_glBlitFramebuffer
#define glBufferData lumetra_glBufferData
#define glBufferSubData lumetra_glBufferSubData
#define glClear lumetra_glClear
#define glClearColor lumetra_glClearColor
#define glClearDepth lumetra_glClearDepth
#define glClearStencil lumetra_glClearStencil
#define glColorMask lumetra_glColorMask
#define glCompileShader lumetra_glCompileShader
#define glCreateProgram lumetra_glCreateProgram
#define glCreateShader lumetra_glCreateShader
#define glCullFace lumetra_glCullFace
#define glDeleteBuffers lumetra_glDeleteBuffers
#define glDeleteFramebuffers lumetra_glDeleteFramebuffers
#define glDeleteProgram lumetra_glDeleteProgram
#define glDeleteRenderbuffers lumetra_glDeleteRenderbuffers
#define glDeleteSamplers lumetra_glDeleteSamplers
#define glDeleteShader lumetra_glDeleteShader
#define glDeleteTextures lumetra_glDeleteTextures
#define glDeleteVertexArrays lumetra_glDeleteVertexArrays
#define glDepthFunc lumetra_glDepthFunc
#define glDepthMask lumetra_glDepthMask
#define glDepthRange lumetra_glDepthRange
#define glDetachShader lumetra_glDetachShader
#define glDisable lumetra_glDisable
#define glDisableVertexAttribArray lumetra_glDisableVertexAttribArray
#define glDrawArrays lumetra_glDrawArrays
#define glDrawElements lumetra_glDrawElements
#define glDrawElementsBaseVertex lumetra_glDrawElementsBaseVertex
#define glEnable lumetra_glEnable
#define glEnableVertexAttribArray lumetra_glEnableVertexAttribArray
#define glFinish lumetra_glFinish
#define glFlush lumetra_glFlush
#define glFramebufferRenderbuffer lumetra_glFramebufferRenderbuffer
#define glFramebufferTexture2D lumetra_glFramebufferTexture2D
#define glFrontFace lumetra_glFrontFace
#define glGenBuffers lumetra_glGenBuffers
#define glGenFramebuffers lumetra_glGenFramebuffers
#define glGenRenderbuffers lumetra_glGenRenderbuffers
#define glGenSamplers lumetra_glGenSamplers
#define glGenTextures lumetra_glGenTextures
#define glGenVertexArrays lumetra_glGenVertexArrays
#define glGetIntegerv lumetra_glGetIntegerv
#define glGetProgramInfoLog lumetra_glGetProgramInfoLog
#define glGetProgramiv lumetra_glGetProgramiv
#define glGetShaderInfoLog lumetra_glGetShaderInfoLog
#define glGetShaderiv lumetra_glGetShaderiv
#define glGetString lumetra_glGetString
#define glGetUniformBlockIndex lumetra_glGetUniformBlockIndex
#define glGetUniformLocation lumetra_glGetUniformLocation
#define glLinkProgram lumetra_glLinkProgram
#define glPixelStorei lumetra_glPixelStorei
#define glPointParameteri lumetra_glPointParameteri
#define glReadPixels lumetra_glReadPixels
#define glRenderbufferStorage lumetra_glRenderbufferStorage
#define glSamplerParameterfv lumetra_glSamplerParameterfv
#define glSamplerParameteri lumetra_glSamplerParameteri
#define glScissor lumetra_glScissor
#define glShaderSource lumetra_glShaderSource
#define glStencilMask lumetra_glStencilMask
#define glTexImage2D lumetra_glTexImage2D
#define glTexParameteri lumetra_glTexParameteri
#define glTexParameteriv lumetra_glTexParameteriv
#define glTexSubImage2D lumetra_glTexSubImage2D
#define glUniform1fv lumetra_glUniform1fv
#define glUniform1i lumetra_glUniform1i
#define glUniform2f lumetra_glUniform2f
#define glUniform2fv lumetra_glUniform2fv
#define glUniform3fv lumetra_glUniform3fv
#define glUniform4f lumetra_glUniform4f
#define glUniform4fv lumetra_glUniform4fv
#define glUniformBlockBinding lumetra_glUniformBlockBinding
#define glUniformMatrix4fv lumetra_glUniformMatrix4fv
#define glUseProgram lumetra_glUseProgram
#define glVertexAttrib2f lumetra_glVertexAttrib2f
#define glVertexAttrib3f lumetra_glVertexAttrib3f
#define glVertexAttrib4f lumetra_glVertexAttrib4f
#define glVertexAttribPointer lumetra_glVertexAttribPointer
#define glViewport lumetra_glViewport

namespace lumetra {
// Fills the pointers from the current context (wglGetProcAddress, then opengl32.dll's own
// exports for OpenGL 1.1). Once per process; later calls return the first result. False,
// with one line on stderr naming the first missing function, when one cannot be had.
bool LoadGlFunctions();
}  // namespace lumetra

#else
#include <epoxy/gl.h>
#endif
