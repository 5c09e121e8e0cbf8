#include "engine/ui/ui_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/ui/sprite_atlas.h"

namespace td {

namespace {

// GLSL 3.30 core, written inside what GLSL ES 3.00 also accepts.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aChannel;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out float vChannel;
void main() {
    vUv = aUv;
    vColor = aColor;
    vChannel = aChannel;
    gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vChannel;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (vChannel > 1.5) fragColor = vec4(vColor.rgb, vColor.a * t.g);
    else if (vChannel > 0.5) fragColor = vec4(vColor.rgb, vColor.a * t.r);
    else fragColor = t * vColor;
}
)";

GLuint Compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::LogError(std::string("UI: shader did not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

UIRenderer::~UIRenderer() {
    // Once the window (and its context) is gone, the driver has freed everything already.
    if (!ready_ || !SDL_GL_GetCurrentContext()) return;
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    if (white_) glDeleteTextures(1, &white_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool UIRenderer::Init() {
    initTried_ = true;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        Debug::LogError("UI: shader program did not link");
        return false;
    }
    uViewport_ = glGetUniformLocation(program_, "uViewport");
    uTex_ = glGetUniformLocation(program_, "uTex");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const GLsizei stride = sizeof(UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, channel)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ready_ = true;
    return true;
}

unsigned UIRenderer::TextureFor(const UITexturePage& page) {
    Tex& t = textures_[page.id()];
    if (!t.id) {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, t.id);
    }
    auto pagesLock = SpriteAtlas::Instance().LockPages();
    if (t.version != page.version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // A new glyph or sprite sends only its own rectangle; a new or wholly changed page all of it.
        const bool partial = t.version != 0 && page.ForEachDirtySince(t.version, [&](const UITexturePage::DirtyRect& d) {
            if (d.width <= 0 || d.height <= 0) return;
            glPixelStorei(GL_UNPACK_ROW_LENGTH, page.width());
            glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            page.pixels() + (size_t(d.y) * size_t(page.width()) + size_t(d.x)) * 4);
            ++uploads_.rects;
        });
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (!partial) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width(), page.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         page.pixels());
            ++uploads_.pages;
        }
        t.version = page.version();
    }
    return t.id;
}

void UIRenderer::Release(const std::vector<uint64_t>& pageIds) {
    for (uint64_t id : pageIds) {
        auto it = textures_.find(id);
        if (it == textures_.end()) continue;
        if (ready_) glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
    }
}

bool UIRenderer::Draw(const UIDrawList& list, Vector2 viewport) {
    drawCalls_ = 0;
    if (!initTried_) Init();
    if (!ready_) return false;
    if (list.commands.empty()) return true;

    glViewport(0, 0, GLsizei(viewport.x), GLsizei(viewport.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);

    glUseProgram(program_);
    glUniform2f(uViewport_, viewport.x, viewport.y);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UIVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)), list.indices.data(),
                 GL_STREAM_DRAW);

    bool scissor = false;
    for (const UIDrawCommand& cmd : list.commands) {
        if (cmd.indexCount == 0) continue;
        if (cmd.clipped) {
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(GLint(cmd.clip.x), GLint(cmd.clip.y), GLsizei(std::max(0.f, cmd.clip.width + 0.5f)),
                      GLsizei(std::max(0.f, cmd.clip.height + 0.5f)));
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        glBindTexture(GL_TEXTURE_2D, cmd.page ? TextureFor(*cmd.page) : white_);
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(cmd.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    return true;
}

}  // namespace td
