/*
 * Draws UI lists with OpenGL, keeping atlas pages as layers of one array texture so a change of
 * page does not split a draw. Draw first gives each page a layer, then brings the pixels up to
 * date, then sends vertices if the list or its layers changed, and last issues the commands in
 * order. The page-to-layer map, each page's uploaded version and the serial of the last list sent
 * persist between frames and decide what can be skipped. Calls need a current GL context; Init
 * runs on first use.
 */
#include "engine/ui/ui_renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/ui_font.h"

namespace td {

namespace {

// Written inside what both GLSL 3.30 core and GLSL ES 3.00 accept; the version line (and ES's
// precisions) come from the context the window made.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aChannel;
layout(location = 4) in vec3 aLayer;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
out float vChannel;
flat out float vLayer;
void main() {
    vUv = aUv * aLayer.yz;
    vColor = aColor;
    vChannel = aChannel;
    vLayer = aLayer.x;
    gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The channel is compared with half steps, as it arrives as a float: 0 takes the full texel, 1
// uses red as coverage, 2 green. A negative layer stands for plain white, so untextured quads show
// their vertex colour; max() keeps the lookup itself on a real layer.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vChannel;
flat in float vLayer;
uniform sampler2DArray uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vec3(vUv, max(vLayer, 0.0)));
    if (vLayer < -0.5) t = vec4(1.0);
    if (vChannel > 1.5) fragColor = vec4(vColor.rgb, vColor.a * t.g);
    else if (vChannel > 0.5) fragColor = vec4(vColor.rgb, vColor.a * t.r);
    else fragColor = t * vColor;
}
)";

// Puts the version line that fits the context before the body, whose leading newline ends that
// line. Returns 0 after logging when the shader does not compile.
GLuint Compile(GLenum kind, const char* body) {
    std::string src = epoxy_is_desktop_gl()
                          ? "#version 330 core"
                          : "#version 300 es\nprecision highp float;\nprecision highp sampler2DArray;";
    src += body;
    const char* text = src.c_str();
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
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
    if (array_) glDeleteTextures(1, &array_);
    if (layerVbo_) glDeleteBuffers(1, &layerVbo_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool UIRenderer::Init() {
    // Set before anything can fail, so a broken shader is reported once and not tried again each
    // frame.
    initTried_ = true;
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The linked program keeps what it needs; these calls only give up the separate shader
    // objects.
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
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers_);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glGenBuffers(1, &layerVbo_);
    // The vertex array remembers the index buffer and, for each attribute, the buffer bound when
    // its pointer was set. That is why vbo_ is bound for attributes 0 to 3 and layerVbo_ for 4,
    // and why the vertex array is unbound first at the end.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    const GLsizei stride = sizeof(UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glEnableVertexAttribArray(2);
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, channel)));
    // Layer number and UV scale have their own buffer, three floats per vertex, because they
    // depend on where pages sit and not on the list.
    glBindBuffer(GL_ARRAY_BUFFER, layerVbo_);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Only the name is made here; GrowLayers gives it storage when the first page needs a layer.
    glGenTextures(1, &array_);
    ready_ = true;
    return true;
}

// Replaces the array's storage with a larger one. Layer numbers already given out stay valid, but
// their pixels are lost. Needing 1 layer makes 4 and needing 5 makes 7, up to the GPU's limit;
// beyond that it returns false and changes nothing.
bool UIRenderer::GrowLayers(int needed) {
    if (needed > maxLayers_) return false;
    // A little room ahead, so a screen that opens a page or two does not copy every page again.
    const int layers = std::min(maxLayers_, std::max(4, needed + 2));
    glBindTexture(GL_TEXTURE_2D_ARRAY, array_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kLayerSize, kLayerSize, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    layerOwner_.resize(size_t(layers), 0);
    // The new storage starts empty: every page goes up again, whole, when next drawn.
    for (auto& [id, t] : textures_) t.version = 0;
    return true;
}

// Finds or reserves a layer without uploading pixels. An owner of 0 marks a free layer, so page
// ids must not be 0. Returns -1 for a page larger than a layer or when no more layers can be made.
int UIRenderer::AssignLayer(const UITexturePage& page) {
    if (page.width() > kLayerSize || page.height() > kLayerSize) return -1;
    if (auto found = textures_.find(page.id()); found != textures_.end()) return found->second.layer;
    auto free = std::find(layerOwner_.begin(), layerOwner_.end(), 0);
    if (free == layerOwner_.end()) {
        if (!GrowLayers(int(layerOwner_.size()) + 1)) {
            if (!warnedFull_) Debug::LogError("UI: more atlas pages than the GPU holds; some UI will not show");
            warnedFull_ = true;
            return -1;
        }
        // Searched again because growing resized the vector, which makes the old iterator invalid.
        free = std::find(layerOwner_.begin(), layerOwner_.end(), 0);
    }
    *free = page.id();
    // Version 0 means nothing is uploaded yet, so LayerFor will send the page whole.
    return textures_.emplace(page.id(), Tex{int(free - layerOwner_.begin()), 0}).first->second.layer;
}

// Brings an assigned page's layer up to date and returns its number, or -1 if AssignLayer gave it
// none. An unchanged version returns at once, before the lock or any GL call.
int UIRenderer::LayerFor(const UITexturePage& page) {
    auto found = textures_.find(page.id());
    if (found == textures_.end()) return -1;
    Tex& t = found->second;
    if (t.version == page.version()) return t.layer;

    auto pagesLock = SpriteAtlas::Current().LockPages();
    glBindTexture(GL_TEXTURE_2D_ARRAY, array_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Lets a small rectangle be read out of full page rows. On a page 1024 wide, the rectangle at
    // x 10, y 2 starts at byte (2 * 1024 + 10) * 4 = 8232.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, page.width());
    auto send = [&](int x, int y, int w, int h) {
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, x, y, t.layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        page.pixels() + (size_t(y) * size_t(page.width()) + size_t(x)) * 4);
    };
    // A new glyph or sprite sends only its own rectangle; a new or wholly changed page all of it.
    const bool partial = t.version != 0 && page.ForEachDirtySince(t.version, [&](const UITexturePage::DirtyRect& d) {
        if (d.width <= 0 || d.height <= 0) return;
        send(d.x, d.y, d.width, d.height);
        ++uploads_.rects;
    });
    if (!partial) {
        send(0, 0, page.width(), page.height());
        ++uploads_.pages;
    }
    // This setting is shared by the whole context; left as it is, it would skew later uploads
    // elsewhere.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    t.version = page.version();
    return t.layer;
}

// Frees the layers of pages that are gone; unknown ids are skipped. The storage does not shrink,
// and the next owner of a layer starts at version 0 and overwrites it.
void UIRenderer::Release(const std::vector<uint64_t>& pageIds) {
    for (uint64_t id : pageIds) {
        auto it = textures_.find(id);
        if (it == textures_.end()) continue;
        if (it->second.layer >= 0 && size_t(it->second.layer) < layerOwner_.size())
            layerOwner_[size_t(it->second.layer)] = 0;
        textures_.erase(it);
    }
}

// Does the costly first-time work ahead: uploads the sprite and font pages, draws the given list
// once, then draws a probe with and without clipping.
void UIRenderer::WarmUp(const UIDrawList& list, Vector2 viewport) {
    if (!initTried_) Init();
    if (!ready_) return;
    {
        auto pagesLock = SpriteAtlas::Current().LockPages();
        for (const auto& page : SpriteAtlas::Current().pages())
            if (AssignLayer(*page) >= 0) LayerFor(*page);
    }
    if (UIFont* font = UIFont::Default())
        for (const auto& page : font->pages())
            if (AssignLayer(*page) >= 0) LayerFor(*page);
    Draw(list, viewport);
    // A corner pixel's quad under a clip and without one (scroll views clip; most do not).
    UIDrawList probe;
    const Vector2 pos[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    const Vector2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    // Alpha 0 under this blending leaves the target pixel as it was, so the probe runs the
    // pipeline without showing.
    probe.AddQuad(nullptr, pos, uv, Color(0.f, 0.f, 0.f, 0.f), UIChannel::Rgba, true, {0.f, 0.f, 1.f, 1.f});
    probe.AddQuad(nullptr, pos, uv, Color(0.f, 0.f, 0.f, 0.f), UIChannel::Rgba, false, {});
    probe.NewSerial();
    // Keeps the count of the real list, as the probe's Draw starts its own from 0.
    const int calls = drawCalls_;
    Draw(probe, viewport);
    drawCalls_ = calls;
    sentSerial_ = 0;  // the next list goes up whatever its serial
}

// Draws the list into the viewport, or just the part inside `only`. Returns false only when GL
// setup failed; an empty list counts as drawn and touches no GL drawing state.
bool UIRenderer::Draw(const UIDrawList& list, Vector2 viewport, const UIRect* only) {
    drawCalls_ = 0;
    if (!initTried_) Init();
    if (!ready_) return false;
    if (list.commands.empty()) return true;

    // Every page gets its layer first: growing the storage empties it, and then each page must
    // go up again before this pass samples it.
    for (const UIDrawCommand& cmd : list.commands)
        if (cmd.page && cmd.indexCount) AssignLayer(*cmd.page);
    // Pages brought up to date, and the layer each command samples.
    bool layersMoved = cmdLayers_.size() != list.commands.size();
    cmdLayers_.resize(list.commands.size());
    for (size_t c = 0; c < list.commands.size(); ++c) {
        const UIDrawCommand& cmd = list.commands[c];
        const int l = cmd.page && cmd.indexCount ? LayerFor(*cmd.page) : -1;
        if (cmdLayers_[c] != l) layersMoved = true;
        cmdLayers_[c] = l;
    }
    // The list the GPU already holds, with its pages in the same layers: nothing to send.
    const bool resend = layersMoved || list.serial() != sentSerial_ || list.serial() == 0;
    sentSerial_ = list.serial();
    // Which layer each vertex samples: set per command, so pages never split a draw.
    if (resend) {
        layerAttrib_.resize(list.vertices.size() * 3);
        for (size_t c = 0; c < list.commands.size(); ++c) {
            const UIDrawCommand& cmd = list.commands[c];
            if (cmd.indexCount == 0) continue;
            float layer = -1.f, su = 1.f, sv = 1.f;
            if (cmd.page) {
                const int l = cmdLayers_[c];
                // A page that cannot be kept draws nothing rather than the wrong pixels.
                layer = l >= 0 ? float(l) : -1.f;
                // Pages smaller than a layer fill only its corner, so UVs are scaled down: a page
                // half as wide as the layer gives 0.5.
                su = float(cmd.page->width()) / kLayerSize;
                sv = float(cmd.page->height()) / kLayerSize;
                if (l < 0) su = sv = 0.f;
            }
            const size_t end = std::min<size_t>(size_t(cmd.firstVertex) + cmd.vertexCount, list.vertices.size());
            for (size_t v = cmd.firstVertex; v < end; ++v) {
                layerAttrib_[v * 3] = layer;
                layerAttrib_[v * 3 + 1] = su;
                layerAttrib_[v * 3 + 2] = sv;
            }
        }
    }

    // Quads are layered by their order in the list, so depth testing and depth writes are off and
    // later ones blend over earlier ones.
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
    glBindTexture(GL_TEXTURE_2D_ARRAY, array_);
    glBindVertexArray(vao_);
    if (resend) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UIVertex)), list.vertices.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, layerVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(layerAttrib_.size() * sizeof(float)), layerAttrib_.data(),
                     GL_STREAM_DRAW);
        // The index buffer binding is stored in the bound vertex array, so this must follow
        // binding vao_.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)),
                     list.indices.data(), GL_STREAM_DRAW);
        ++listUploads_;
    }

    // Commands follow each other in the index buffer, so a run under one clip is one draw.
    bool scissor = false;
    const auto& cmds = list.commands;
    // Joins neighbours with equal clips whose indices continue without a gap: one starting at 0
    // with 6 indices and one at 6 become a single draw of 12. A different page does not end the
    // run, because each vertex carries its layer.
    for (size_t i = 0; i < cmds.size();) {
        size_t j = i + 1;
        uint32_t count = cmds[i].indexCount;
        while (j < cmds.size() && cmds[j].SameClip(cmds[i].clipped, cmds[i].clip) &&
               cmds[j].firstIndex == cmds[i].firstIndex + count) {
            count += cmds[j].indexCount;
            ++j;
        }
        const UIDrawCommand& cmd = cmds[i];
        // Moved on before the empty-run check, so `continue` cannot repeat the same command.
        i = j;
        if (count == 0) continue;
        if (only) {
            // Whole pixels: the rectangle was widened to them, so a clip inside it cuts as before.
            UIRect r = *only;
            // Uses the same rounding as the plain clip branch below, so a partial redraw cuts at
            // the same pixels as a full one: a width of 10.6 becomes 11, 10.4 becomes 10.
            if (cmd.clipped) {
                const UIRect c{float(GLint(cmd.clip.x)), float(GLint(cmd.clip.y)),
                               float(GLsizei(std::max(0.f, cmd.clip.width + 0.5f))),
                               float(GLsizei(std::max(0.f, cmd.clip.height + 0.5f)))};
                r = r.Intersect(c);
            }
            // Nothing of this run can show in the redrawn part, so its draw is left out.
            if (r.width <= 0.f || r.height <= 0.f) continue;
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(GLint(r.x), GLint(r.y), GLsizei(r.width), GLsizei(r.height));
        } else if (cmd.clipped) {
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            glScissor(GLint(cmd.clip.x), GLint(cmd.clip.y), GLsizei(std::max(0.f, cmd.clip.width + 0.5f)),
                      GLsizei(std::max(0.f, cmd.clip.height + 0.5f)));
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        // With an index buffer bound, the pointer argument is a byte offset, hence the factor of 4
        // bytes per index.
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(cmd.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    // A scissor left on would cut whatever is drawn next. Depth testing and depth writes come back
    // on for 3D drawing, while blending stays on and culling off.
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    return true;
}

}  // namespace td
