#include "engine/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/frame_cpu.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/registry.h"
#include "engine/render/render_quality.h"
#include "engine/render/screen.h"
#include "engine/render/shadow_shape.h"

namespace td {

namespace {

uint64_t gContextCounter = 0;

// The shaders keep to GLSL that both "330 core" and "300 es" accept; only the first line differs.
// What stays the same for a whole camera (or the shadow pass) comes in one uniform buffer, laid out
// as FrameUniforms below; each draw sets only its model, normal matrix, colour and flags.
#define TD_FRAME_BLOCK \
    "layout(std140) uniform Frame {\n" \
    "    highp mat4 u_viewProj;\n" \
    "    highp mat4 u_lightViewProj;\n" \
    "    highp vec4 u_lightDir;\n" \
    "    highp vec4 u_lightColor;\n" \
    "    highp vec4 u_ambient;\n" \
    "    highp vec4 u_cameraPos;\n" \
    "    highp vec4 u_fogColor;\n" \
    "    highp vec4 u_shadow;\n" /* has map, strength, texel, depth scale */ \
    "    highp vec4 u_fog;\n"    /* on, start, end, shadow filter taps */ \
    "};\n"

struct FrameUniforms {
    float viewProj[16];
    float lightViewProj[16];
    float lightDir[4];
    float lightColor[4];
    float ambient[4];
    float cameraPos[4];
    float fogColor[4];
    float shadow[4];
    float fog[4];
};
static_assert(sizeof(FrameUniforms) == 240, "must match the std140 layout of the Frame block");

// Both solid vertex shaders: the mesh's inputs, what the fragment shader reads, and one body
// that places a vertex from its model and normal matrices.
#define TD_SOLID_VERTEX \
    "layout(location = 0) in vec3 a_position;\n" \
    "layout(location = 1) in vec3 a_normal;\n" \
    "layout(location = 2) in vec2 a_uv;\n" \
    "layout(location = 3) in vec4 a_color;\n" \
    "out vec3 v_worldPos;\n" \
    "out vec3 v_normal;\n" \
    "out vec2 v_uv;\n" \
    "out vec4 v_color;\n" \
    "out vec4 v_lightPos;\n" \
    "void PlaceVertex(mat4 model, mat3 normalMatrix) {\n" \
    "    vec4 wp = model * vec4(a_position, 1.0);\n" \
    "    v_worldPos = wp.xyz;\n" \
    "    v_normal = normalMatrix * a_normal;\n" \
    "    v_uv = a_uv;\n" \
    "    v_color = a_color;\n" \
    "    v_lightPos = u_lightViewProj * wp;\n" \
    "    gl_Position = u_viewProj * wp;\n" \
    "}\n"

const char* kVertexShader = TD_FRAME_BLOCK TD_SOLID_VERTEX R"(
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
void main() { PlaceVertex(u_model, u_normalMatrix); }
)";

// The same for solids that share a mesh and material (the cars of one model, wheels, bullets):
// one instanced draw, each instance bringing its model and normal matrices.
const char* kInstancedVertexShader = TD_FRAME_BLOCK TD_SOLID_VERTEX R"(
layout(location = 4) in mat4 a_model;
layout(location = 8) in vec3 a_normal0;
layout(location = 9) in vec3 a_normal1;
layout(location = 10) in vec3 a_normal2;
void main() { PlaceVertex(a_model, mat3(a_normal0, a_normal1, a_normal2)); }
)";

// ShadowFactor averages nine comparisons around the point, so three lit samples of nine give 0.33;
// points outside the map count as lit. The bias grows from 0.04 m facing the light to 0.16 m
// edge-on. Shadow strength dims just the direct light, so ambient stays in full shadow. A soft
// disc fades from 0.45 of its radius to the rim. Fog applies to unlit surfaces too: with start 10
// and end 30, a point 20 away is half fog.
const char* kFragmentShader = "precision highp float;\n" TD_FRAME_BLOCK R"(
precision highp sampler2DShadow;
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_lightPos;
out vec4 o_color;
uniform vec4 u_color;
uniform vec4 u_flags;  // vertex colours, lit, receives shadows, soft disc
uniform sampler2DShadow u_shadowMap;

float ShadowFactor(vec3 n) {
    vec3 p = v_lightPos.xyz / v_lightPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float slope = 1.0 - clamp(dot(n, -u_lightDir.xyz), 0.0, 1.0);
    // Bias in metres along the light, turned into the map's depth units.
    float bias = (0.04 + 0.12 * slope) * u_shadow.w;
    float z = p.z - bias;
    // The map's linear filter already blends 2x2 texels per compare; more taps soften further.
    if (u_fog.w < 1.5) return texture(u_shadowMap, vec3(p.xy, z));
    if (u_fog.w < 4.5) {
        float s = 0.0;
        for (int x = 0; x < 2; ++x)
            for (int y = 0; y < 2; ++y)
                s += texture(u_shadowMap, vec3(p.xy + (vec2(float(x), float(y)) - 0.5) * u_shadow.z, z));
        return s / 4.0;
    }
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_shadow.z, z));
    return sum / 9.0;
}

void main() {
    vec4 base = u_color;
    if (u_flags.x > 0.5) base *= v_color;
    if (u_flags.w > 0.5) {
        float d = length(v_uv * 2.0 - 1.0);
        base.a *= 1.0 - smoothstep(0.45, 1.0, d);
        if (base.a <= 0.004) discard;
    }
    vec3 rgb = base.rgb;
    if (u_flags.y > 0.5) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float direct = max(dot(n, -u_lightDir.xyz), 0.0);
        if (u_shadow.x > 0.5 && u_flags.z > 0.5 && direct > 0.0)
            direct *= 1.0 - u_shadow.y * (1.0 - ShadowFactor(n));
        rgb = base.rgb * (u_ambient.rgb + u_lightColor.rgb * direct);
    }
    if (u_fog.x > 0.5) {
        float dist = length(v_worldPos - u_cameraPos.xyz);
        float f = clamp((dist - u_fog.y) / max(u_fog.z - u_fog.y, 0.001), 0.0, 1.0);
        rgb = mix(rgb, u_fogColor.rgb, f);
    }
    o_color = vec4(rgb, base.a);
}
)";

// Casters sharing a mesh go in one instanced draw: each instance brings its model matrix.
const char* kShadowVertexShader = TD_FRAME_BLOCK R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in mat4 a_model;
void main() { gl_Position = u_lightViewProj * a_model * vec4(a_position, 1.0); }
)";

// The colour written here goes nowhere, because the shadow framebuffer has its draw buffer set to
// none; the depth is what the pass keeps.
const char* kShadowFragmentShader = R"(
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// One interleaved vertex of 36 bytes: 12 for position, 12 for normal, 8 for uv and 4 for colour.
// Upload takes stride and offsets from this struct, so a new field needs an attribute pointer
// there and a matching shader input.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    unsigned char color[4];
};

// Clamping comes first because converting a float outside the byte range is undefined. The added
// half rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to 255.
unsigned char ToByte(float v) { return (unsigned char)(Mathf::Clamp01(v) * 255.f + 0.5f); }

// The version line is put in front of the body because GLSL wants it before anything else. On
// failure the shader is deleted, `error` receives the driver's log, cut to the buffer size, and
// the result is 0, which GL never uses as a shader name.
GLuint Compile(GLenum type, const char* body, bool es, std::string& error) {
    std::string src = es ? "#version 300 es\n" : "#version 330 core\n";
    src += body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller owns, or 0 with `error` filled and nothing left allocated.
GLuint Link(const char* vs, const char* fs, bool es, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, es, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, es, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader just marks it; GL frees it together with the program, so the
    // program alone needs tracking from here on.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shaders did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A running 64-bit fingerprint of what a frame would draw: equal fingerprints, equal pictures.
struct Fingerprint {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    void Word(uint64_t w) {
        h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    void Bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (; n >= 8; n -= 8, b += 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            Word(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, b, n);
        Word(tail ^ (uint64_t(n) << 56));
    }
    template <class T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Add(const Material& m) {
        Add(m.color);
        Word(uint64_t(m.vertexColors) | uint64_t(m.lit) << 1 | uint64_t(m.transparent) << 2 |
             uint64_t(m.cullBackFaces) << 3 | uint64_t(m.receiveShadows) << 4 | uint64_t(m.softDisc) << 5);
    }
};

// One instance of a batched solid: its model matrix and its normal matrix's columns.
struct LitInstance {
    Matrix4x4 model;
    Vector4 normal[3];
};
static_assert(sizeof(LitInstance) == 112, "the instanced attributes' stride");

// Orders materials by what a lit draw takes of them; 0 when two draw alike.
int CompareLooks(const Material& a, const Material& b) {
    const float x[4] = {a.color.r, a.color.g, a.color.b, a.color.a}, y[4] = {b.color.r, b.color.g, b.color.b, b.color.a};
    for (int i = 0; i < 4; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    const int fa = int(a.vertexColors) | int(a.lit) << 1 | int(a.cullBackFaces) << 2 | int(a.softDisc) << 3;
    const int fb = int(b.vertexColors) | int(b.lit) << 1 | int(b.cullBackFaces) << 2 | int(b.softDisc) << 3;
    return fa == fb ? 0 : fa < fb ? -1 : 1;
}

struct DrawItem {
    const Mesh* mesh;
    const Material* material;
    Matrix4x4 model;
    bool receiveShadows;
    float sortKey;
    float opacity = 1.f;
    bool depthPrepass = false;  // a faded solid: lay down its nearest depth first
    uint32_t order = 0;         // place in the gathered list: equal keys keep it
    bool mirrored = false;      // a caster whose matrix turns it inside out
};

}  // namespace

struct Renderer::Impl {
    uint64_t context = 0;
    GLuint program = 0, shadowProgram = 0, instancedProgram = 0;
    struct {
        GLint model, normalMatrix, color, flags, shadowMap;
    } u{};
    struct {
        GLint color, flags, shadowMap;
    } ui{};  // the instanced program's
    GLuint litInstanceVbo = 0;  // batched solids' matrices, written once per camera
    std::vector<LitInstance> litInstances;
    size_t litInstanceCapacity = 0;
    GLuint frameUbo = 0;
    FrameUniforms frame{};
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;        // the map's side as allocated; 0 while there is none
    bool shadowRefused = false;  // the driver would not take a map: draw without, once warned
    GLuint targetFbo = 0, targetColor = 0, targetDepth = 0;
    int targetWidth = 0, targetHeight = 0;
    bool ownTarget = false;   // the window's frames go through a target of ours (Present)
    bool fresh = true;        // the target changed since it was last presented
    std::vector<Vertex> scratch;
    std::vector<DrawItem> opaque, transparent, casters;
    std::vector<Camera*> cameras;  // kept: a frame copies into it without allocating
    std::unique_ptr<Mesh> warmMesh;  // the warm-up's triangle
    int uploads = 0;                 // meshes sent to the GPU, ever
    GLuint instanceVbo = 0;          // shadow casters' model matrices, one run per mesh
    std::vector<Matrix4x4> instanceModels;
    ShadowShapeBuilder shadowShapes;  // kept for its room, as is the shape it fills
    ShadowShape shadowShape;
    size_t instanceCapacity = 0;
    // The shadow map is drawn again only when its casters or the light's box changed.
    uint64_t shadowKey = 0;
    bool shadowValid = false;
    // A still scene's picture, kept after the second frame that drew it the same, and copied to
    // the target in place of drawing while the scene stays the same.
    uint64_t sceneKey = 0;
    bool sceneKeyValid = false;
    bool still = false;  // this frame's scene is the last one's
    GLuint keptFbo = 0, keptColor = 0;
    int keptWidth = 0, keptHeight = 0;
    bool keptValid = false;
    // The overlay's key this frame and last, and the whole picture (scene and overlay) kept once
    // both stood still for a frame.
    uint64_t overlayKey = 0, lastOverlayKey = 0;
    bool overlaySet = false, lastOverlaySet = false;
    uint64_t pendingOverlayKey = 0;
    bool pendingOverlaySet = false, pendingPartial = false, partial = false;
    int pendingChanged[4] = {0, 0, 0, 0}, changed[4] = {0, 0, 0, 0};
    GLuint wholeFbo = 0, wholeColor = 0;
    int wholeWidth = 0, wholeHeight = 0;
    bool wholeValid = false;
    uint64_t wholeSceneKey = 0, wholeOverlayKey = 0;

    ~Impl() {
        warmMesh.reset();  // its GL names go with the others, in this context
        FreeGarbage();
        if (program) glDeleteProgram(program);
        if (shadowProgram) glDeleteProgram(shadowProgram);
        if (instancedProgram) glDeleteProgram(instancedProgram);
        if (litInstanceVbo) glDeleteBuffers(1, &litInstanceVbo);
        if (frameUbo) glDeleteBuffers(1, &frameUbo);
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        DropTarget();
        DropKept();
    }

    static void DropPicture(GLuint& fbo, GLuint& color, int& w, int& h) {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        fbo = color = 0;
        w = h = 0;
    }
    void DropKept() {
        DropPicture(keptFbo, keptColor, keptWidth, keptHeight);
        DropPicture(wholeFbo, wholeColor, wholeWidth, wholeHeight);
        keptValid = wholeValid = false;
    }

    // Copies the target's colour into a kept picture (made at the target's size).
    bool SavePicture(GLuint& fbo, GLuint& color, int& pw, int& ph, int w, int h) {
        if (!fbo || pw != w || ph != h) {
            DropPicture(fbo, color, pw, ph);
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
            const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
            if (!ok) {
                DropPicture(fbo, color, pw, ph);
                return false;
            }
            pw = w;
            ph = h;
        }
        Blit(targetFbo, fbo, w, h);
        return true;
    }
    int TargetWidth() const { return targetFbo ? targetWidth : Screen::width; }
    int TargetHeight() const { return targetFbo ? targetHeight : Screen::height; }

    void Blit(GLuint from, GLuint to, int w, int h) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        if (!from) glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    }

    // A colour and depth target of this size, bound to nothing; false when the driver refuses it.
    bool MakeTarget(int width, int height) {
        DropTarget();
        keptValid = wholeValid = sceneKeyValid = false;
        fresh = true;
        width = std::max(width, 1);
        height = std::max(height, 1);
        glGenFramebuffers(1, &targetFbo);
        glGenRenderbuffers(1, &targetColor);
        glGenRenderbuffers(1, &targetDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, targetColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, targetDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetDepth);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            DropTarget();
            return false;
        }
        targetWidth = width;
        targetHeight = height;
        return true;
    }

    // The names are zeroed afterwards, so a second call does nothing, and a `targetFbo` of 0 sends
    // Render and ReadPixels back to the window's framebuffer.
    void DropTarget() {
        if (targetFbo) glDeleteFramebuffers(1, &targetFbo);
        if (targetColor) glDeleteRenderbuffers(1, &targetColor);
        if (targetDepth) glDeleteRenderbuffers(1, &targetDepth);
        targetFbo = targetColor = targetDepth = 0;
        targetWidth = targetHeight = 0;
    }

    std::vector<Mesh::Gpu> garbage;  // kept between frames for its room
    void FreeGarbage() {
        GpuGarbage::Take(garbage);
        for (const Mesh::Gpu& g : garbage) {
            if (g.context != context) continue;  // made by a context that is gone
            if (g.vao) glDeleteVertexArrays(1, &g.vao);
            if (g.vbo) glDeleteBuffers(1, &g.vbo);
            if (g.ibo) glDeleteBuffers(1, &g.ibo);
        }
    }

    // (Re)allocates the shadow map at `side` texels (0: none), as the quality asks.
    void FitShadowMap(int side) {
        if (side == shadowSize || shadowRefused) return;
        shadowValid = false;  // a new map holds nothing yet
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        shadowFbo = shadowTex = 0;
        shadowSize = 0;
        if (side <= 0) return;
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, side, side, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Debug::LogWarning("shadow map target refused by the driver; drawing without shadows");
            glDeleteFramebuffers(1, &shadowFbo);
            glDeleteTextures(1, &shadowTex);
            shadowFbo = shadowTex = 0;
            shadowRefused = true;
        } else {
            shadowSize = side;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    }

    // The shadow map bound and the state every caster draws under (the warm-up uses it too).
    void BeginShadowPass() {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);  // thin and open shapes cast too; closed ones turn it on
        // The light's view is GL's own right-handed one, not mirrored as a camera's is for our
        // left-handed world, so in the map fronts wind the other way round.
        glFrontFace(GL_CCW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        glUseProgram(shadowProgram);
    }

    // Back to what the lit pass expects once the casters are in.
    void EndShadowPass() {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CW);
    }

    // Points the bound vertex array's locations 4-7 at the model matrices from `first` on.
    void PointInstances(size_t first) {
        // A mat4 attribute fills four vec4 locations, one per column, and a divisor of 1 advances
        // it per instance. With `first` at 3 the columns start at bytes 192, 208, 224 and 240. The
        // offset carries the start because plain instanced draws count from instance 0. The
        // instance buffer stays bound to GL_ARRAY_BUFFER on return.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(4 + c);
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  (void*)(first * sizeof(Matrix4x4) + c * sizeof(Vector4)));
            glVertexAttribDivisor(4 + c, 1);
        }
    }

    // Points the bound vertex array's locations 4-10 at the batched solids from `first` on.
    void PointLitInstances(size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, litInstanceVbo);
        const size_t base = first * sizeof(LitInstance);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(4 + c);
            glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(LitInstance), (void*)(base + c * sizeof(Vector4)));
            glVertexAttribDivisor(4 + c, 1);
        }
        for (GLuint c = 0; c < 3; ++c) {
            glEnableVertexAttribArray(8 + c);
            glVertexAttribPointer(8 + c, 3, GL_FLOAT, GL_FALSE, sizeof(LitInstance),
                                  (void*)(base + offsetof(LitInstance, normal) + c * sizeof(Vector4)));
            glVertexAttribDivisor(8 + c, 1);
        }
    }

    // The normal columns off again: other programs' instanced draws must not fetch them.
    void UnpointLitInstances() {
        for (GLuint c = 0; c < 3; ++c) glDisableVertexAttribArray(8 + c);
    }

    // Sends the batched solids' matrices, growing the buffer when a frame has more of them.
    void SendLitInstances() {
        if (litInstances.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, litInstanceVbo);
        if (litInstances.size() > litInstanceCapacity) {
            litInstanceCapacity = std::max(litInstances.size(), litInstanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(litInstanceCapacity * sizeof(LitInstance)), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(litInstances.size() * sizeof(LitInstance)), litInstances.data());
    }

    // Brings the mesh's GPU copy up to date and tells whether there is anything to draw. Matching
    // versions return early without touching a binding; otherwise the mesh's vertex array and
    // vertex buffer are left bound, so callers bind what they need afterwards.
    bool Upload(const Mesh& m) {
        Mesh::Gpu& g = m.gpu();
        // A record from another context is forgotten, not deleted, since its names mean nothing
        // here; the mesh is then uploaded as if new.
        if (g.context != context) g = Mesh::Gpu{};
        if (g.vao && g.uploadedVersion == m.version()) return g.indexCount > 0;
        bool again = g.vao != 0;
        if (!g.vao) {
            g.context = context;
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, color));
            // The shadow pass's per-instance model matrices (the lit program reads none).
            PointInstances(0);
            // PointInstances left the instance buffer bound, and without this the vertex data
            // below would be written into it. The index buffer binding is stored in the vertex
            // array, so it has to be made while that array is bound.
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        } else {
            // Binding the vertex array brings its index buffer back with it, but GL_ARRAY_BUFFER
            // is not part of that state and must be bound again.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        const auto& v = m.vertices();
        const auto& n = m.normals();
        const auto& uv = m.uv();
        const auto& c = m.colors();
        scratch.resize(v.size());
        // The position count decides the vertex count. Normals, uvs and colours may be shorter or
        // absent: the gaps are filled with up, (0, 0) and white, and surplus entries are ignored.
        for (size_t i = 0; i < v.size(); ++i) {
            Vertex& o = scratch[i];
            Vector3 nn = i < n.size() ? n[i] : kVec3Up;
            Vector2 tt = i < uv.size() ? uv[i] : Vector2(0.f);
            Color cc = i < c.size() ? c[i] : Color::White();
            o.position[0] = v[i].x, o.position[1] = v[i].y, o.position[2] = v[i].z;
            o.normal[0] = nn.x, o.normal[1] = nn.y, o.normal[2] = nn.z;
            o.uv[0] = tt.x, o.uv[1] = tt.y;
            o.color[0] = ToByte(cc.r), o.color[1] = ToByte(cc.g), o.color[2] = ToByte(cc.b), o.color[3] = ToByte(cc.a);
        }
        // A mesh that is uploaded a second time is taken to be one that keeps changing, so the
        // driver gets the dynamic hint.
        GLenum usage = again ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        size_t vbytes = scratch.size() * sizeof(Vertex);
        // Storage grows but never shrinks. A mesh of 100 vertices takes 3600 bytes; at 80 it
        // overwrites the first 2880 of them, and at 120 it needs 4320 and gets a new store. An
        // empty first upload still allocates one byte, with the capacity recorded as 0.
        if (vbytes > g.vertexCapacity || !again) {
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(vbytes, 1)), scratch.data(), usage);
            g.vertexCapacity = vbytes;
        } else if (vbytes) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), scratch.data());
        }
        const auto& t = m.triangles();
        size_t ibytes = t.size() * sizeof(uint32_t);
        if (ibytes > g.indexCapacity || !again) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(ibytes, 1)), t.data(), usage);
            g.indexCapacity = ibytes;
        } else if (ibytes) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), t.data());
        }
        // An empty mesh records its version as well, so later calls return false at the early
        // check without uploading again.
        g.indexCount = int(t.size());
        g.uploadedVersion = m.version();
        ++uploads;
        return g.indexCount > 0;
    }

    // The mesh sent for the shadow pass, and whether it is closed (looked at once per version);
    // false when it has nothing to draw.
    bool UploadCaster(const Mesh& m) {
        if (!Upload(m)) return false;
        Mesh::Gpu& g = m.gpu();
        if (g.shadowVersion != m.version()) {
            shadowShapes.Build(m, shadowShape);
            g.shadowClosed = shadowShape.closed;
            g.shadowVersion = m.version();
        }
        return true;
    }
};

std::unique_ptr<Renderer> Renderer::Create(std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->impl_ = std::make_unique<Impl>();
    // A busy match's draws, so a frame with more of them than the last allocates nothing.
    r->impl_->opaque.reserve(512);
    r->impl_->transparent.reserve(512);
    Impl& im = *r->impl_;
    im.context = ++gContextCounter;
    std::string err;
    bool es = !epoxy_is_desktop_gl();
    im.program = Link(kVertexShader, kFragmentShader, es, err);
    if (im.program) im.shadowProgram = Link(kShadowVertexShader, kShadowFragmentShader, es, err);
    if (im.shadowProgram) im.instancedProgram = Link(kInstancedVertexShader, kFragmentShader, es, err);
    if (!im.program || !im.shadowProgram || !im.instancedProgram) {
        if (error) *error = err;
        return nullptr;
    }
    GLuint p = im.program;
    auto U = [&](const char* name) { return glGetUniformLocation(p, name); };
    im.u = {U("u_model"), U("u_normalMatrix"), U("u_color"), U("u_flags"), U("u_shadowMap")};
    p = im.instancedProgram;
    im.ui = {U("u_color"), U("u_flags"), U("u_shadowMap")};
    for (GLuint prog : {im.program, im.shadowProgram, im.instancedProgram}) {
        GLuint block = glGetUniformBlockIndex(prog, "Frame");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, 0);
    }
    glGenBuffers(1, &im.instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
    im.instanceCapacity = 512;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(im.instanceCapacity * sizeof(Matrix4x4)), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    im.instanceModels.reserve(im.instanceCapacity);
    im.casters.reserve(im.instanceCapacity);
    glGenBuffers(1, &im.litInstanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, im.litInstanceVbo);
    im.litInstanceCapacity = 256;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(im.litInstanceCapacity * sizeof(LitInstance)), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    im.litInstances.reserve(im.litInstanceCapacity);
    glGenBuffers(1, &im.frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, im.frameUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    im.FitShadowMap(RenderQuality::Current().shadowMapSize);
    return r;
}

Renderer::~Renderer() = default;

bool Renderer::UseOffscreenTarget(int width, int height) {
    impl_->ownTarget = false;
    return impl_->MakeTarget(width, height);
}

void Renderer::DrawIntoOwnTarget() { impl_->ownTarget = true; }

bool Renderer::Present(bool force) {
    Impl& im = *impl_;
    if (!im.ownTarget || !im.targetFbo) return true;
    if (!im.fresh && !force) return false;
    FrameCpu::Scope glScope(FrameCpu::SceneGl);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.targetFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, im.targetWidth, im.targetHeight, 0, 0, im.targetWidth, im.targetHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, im.targetFbo);
    im.fresh = false;
    return true;
}

// Without an offscreen target this reads the back buffer, whose contents are undefined after a
// swap, so it has to run before one. On failure `rgba` is untouched, though width and height have
// already been set. An error still pending from earlier GL calls also gives false.
bool Renderer::ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
    const Impl& im = *impl_;
    width = im.targetFbo ? im.targetWidth : Screen::width;
    height = im.targetFbo ? im.targetHeight : Screen::height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, im.targetFbo);
    if (!im.targetFbo) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> raw(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    // Rows are copied in reverse: for a height of 720, image row 0 comes from GL row 719 and row
    // 719 from row 0.
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.begin() + long(size_t(height - 1 - y) * row), row, rgba.begin() + long(size_t(y) * row));
    return true;
}

glm::mat3 NormalMatrix(const Matrix4x4& model) {
    const glm::mat3 m(model);
    // Rotation and scale along the model's own axes (what nearly every object has): the
    // inverse transpose is the same matrix with each axis divided by its squared length.
    const float xx = glm::dot(m[0], m[0]), yy = glm::dot(m[1], m[1]), zz = glm::dot(m[2], m[2]);
    // Each dot product is compared with the product of the two axis lengths, so the limit is on
    // the cosine of the angle and does not depend on the model's scale.
    const float eps = 1e-4f;
    const bool axesSquare = std::fabs(glm::dot(m[0], m[1])) <= eps * std::sqrt(xx * yy) &&
                            std::fabs(glm::dot(m[0], m[2])) <= eps * std::sqrt(xx * zz) &&
                            std::fabs(glm::dot(m[1], m[2])) <= eps * std::sqrt(yy * zz);
    // With a scale of 2 along x the first axis is (2, 0, 0) and `xx` is 4, giving (0.5, 0, 0),
    // just as the inverse transpose would. The tests above zero keep a flattened axis from being
    // divided by zero here.
    if (axesSquare && xx > 0.f && yy > 0.f && zz > 0.f) return glm::mat3(m[0] / xx, m[1] / yy, m[2] / zz);
    return glm::transpose(glm::inverse(m));  // sheared (a scaled parent under a rotated child)
}

namespace {

// A light-space box around the part of the camera's view that gets shadows, snapped to whole
// shadow texels so shadow edges hold still while the camera moves.
Matrix4x4 LightViewProjection(const Camera& cam, const Vector3& lightDir, int mapSize, float& depthRange) {
    // With a far plane at 500 and a shadow distance of 60, shadows stop at 60. When that limit
    // falls at or before the near plane, one unit beyond it is used so the range is not empty.
    float nearD = std::max(cam.nearClipPlane, 0.01f);
    float farD = std::min(cam.farClipPlane, RenderSettings::shadowDistance);
    if (farD <= nearD) farD = nearD + 1.f;
    Matrix4x4 inv = glm::inverse(cam.viewProjectionMatrix());
    // Corners of the clip cube taken back to world space. Depth is the outer loop, so 0 to 3 lie
    // on the near plane and 4 to 7 on the far plane, with `i` and `i + 4` on the same ray; the cut
    // below depends on that pairing.
    Vector3 corners[8];
    int k = 0;
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                Vector4 p = inv * Vector4(x ? 1.f : -1.f, y ? 1.f : -1.f, z ? 1.f : -1.f, 1.f);
                corners[k++] = Vector3(p) / p.w;
            }
    // Cut the view at the shadow distance along each corner ray.
    Vector3 camPos = cam.transform().position();
    Vector3 fwd = cam.transform().forward();
    for (int i = 0; i < 4; ++i) {
        Vector3 a = corners[i], b = corners[i + 4];
        float da = glm::dot(a - camPos, fwd), db = glm::dot(b - camPos, fwd);
        // With the near corner at depth 1, the far one at 101 and a limit of 51, the far corner
        // moves to halfway. Requiring `db > da` keeps the divisor above zero.
        if (db > farD && db > da) corners[i + 4] = a + (b - a) * ((farD - da) / (db - da));
    }
    Vector3 center(0.f);
    for (const Vector3& c : corners) center += c;
    center /= 8.f;
    float radius = 0.f;
    for (const Vector3& c : corners) radius = std::max(radius, glm::length(c - center));
    // A sphere around the corners keeps its size however the camera turns, and rounding up hides
    // small float differences. A steady radius keeps the texel size steady, without which the
    // snapping below could not hold shadow edges still.
    radius = std::ceil(radius);
    Vector3 L = Vec3::Normalized(lightDir);
    if (L == kVec3Zero) L = Vector3(0.f, -1.f, 0.f);
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // light uses z instead of y.
    Vector3 up = std::fabs(L.y) > 0.99f ? Vector3(0.f, 0.f, 1.f) : kVec3Up;
    const float behind = 60.f;  // casters between the light and the view still throw shadows in
    Matrix4x4 view = glm::lookAt(center - L * (radius + behind), center, up);
    // The span between the near and far planes of the projection below: a radius of 40 gives
    // 139.9. Render sends its reciprocal so the shader can turn a bias in metres into map depth.
    // Change the two lines together.
    depthRange = 2.f * radius + behind - 0.1f;
    Matrix4x4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, 2.f * radius + behind);
    Matrix4x4 vp = proj * view;
    // Finds where the world origin lands in texels and shifts the result so that it lands on a
    // whole one. One clip unit is half the map, 1024 texels for a size of 2048; an origin at
    // 307.25 is moved by -0.25 / 1024. The shift is applied after projection, so it must stay on
    // the left of `vp`.
    Vector4 origin = vp * Vector4(0.f, 0.f, 0.f, 1.f);
    float texels = float(mapSize) * 0.5f;
    Vector2 o(origin.x * texels, origin.y * texels);
    Vector2 snap = (glm::round(o) - o) / texels;
    Matrix4x4 fix = glm::translate(Matrix4x4(1.f), Vector3(snap, 0.f));
    return fix * vp;
}

// Appends this camera's visible renderers to the two lists, which the caller has cleared. Items
// rejected by the frustum test count as culled; those left out for their layer, an empty mesh or
// zero opacity do not.
void Gather(const Camera& cam, const Plane planes[6], std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
            RenderStats& stats) {
    Vector3 camPos = cam.transform().position();
    Vector3 fwd = cam.transform().forward();
    for (MeshRenderer* r : EnabledList<MeshRenderer>::All()) {
        if (r->shadowsOnly) continue;
        Mesh* m = r->mesh();
        if (!m || m->triangleCount() == 0) continue;
        int layer = r->gameObject().layer();
        // Layers outside 0 to 31 have no bit in the mask and pass, and the range test also keeps
        // the shift within the width of the integer.
        if (layer >= 0 && layer < 32 && !(cam.cullingMask & (1u << layer))) continue;
        Bounds wb;
        r->GetWorldBounds(wb);
        if (!GeometryUtility::TestPlanesAABB(planes, wb)) {
            ++stats.culled;
            continue;
        }
        const Material& mat = r->material();
        const float opacity = Mathf::Clamp01(r->opacity);
        if (opacity <= 0.f) continue;
        const bool faded = opacity < 1.f;
        // Opacity below 1 moves an opaque material to the transparent list and asks for a depth
        // pass, so its own back parts do not show through. A material that is already transparent
        // blends without that pass.
        DrawItem item{m, &mat, r->transform().localToWorldMatrix(), r->receiveShadows && mat.receiveShadows,
                      glm::dot(wb.center - camPos, fwd), opacity, faded && !mat.transparent};
        (mat.transparent || faded ? transparent : opaque).push_back(item);
    }
}

}  // namespace

void Renderer::SceneLoaded(World& world) {
    Impl& im = *impl_;
    im.shadowValid = false;
    im.keptValid = false;
    im.wholeValid = false;
    im.sceneKeyValid = false;
    std::vector<MeshRenderer*> all;
    for (GameObject* root : world.roots()) root->GetComponentsInChildren<MeshRenderer>(all, true);
    for (MeshRenderer* r : all) {
        if (Mesh* m = r->mesh()) im.Upload(*m);
        if (Mesh* m = r->castingMesh(); m && r->castShadows && !r->material().transparent) im.UploadCaster(*m);
    }

    // One small triangle just outside each target, under every state combination Render sets:
    // drivers build their variants when a draw is made, whether or not it reaches a pixel, and
    // the loading screen on show is left untouched.
    if (!im.warmMesh) {
        im.warmMesh = std::make_unique<Mesh>("warm-up");
        im.warmMesh->SetVertices({{-1.2f, -1.2f, 0.f}, {-1.1f, -1.2f, 0.f}, {-1.2f, -1.1f, 0.f}});
        im.warmMesh->SetTriangles({0, 1, 2});
    }
    if (!im.Upload(*im.warmMesh)) return;
    FrameUniforms f = im.frame;
    const Matrix4x4 identity(1.f);
    std::copy_n(glm::value_ptr(identity), 16, f.viewProj);
    std::copy_n(glm::value_ptr(identity), 16, f.lightViewProj);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &f);
    const GLsizei count = im.warmMesh->gpu().indexCount;
    glBindVertexArray(im.warmMesh->gpu().vao);
    glDisable(GL_SCISSOR_TEST);

    if (im.shadowFbo) {
        im.BeginShadowPass();
        glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(Matrix4x4), glm::value_ptr(identity));
        im.PointInstances(0);
        // Open casters, then closed ones with their far sides culled.
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, 1);
        glEnable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, 1);
        im.EndShadowPass();
    }

    glBindFramebuffer(GL_FRAMEBUFFER, im.targetFbo);
    glViewport(0, 0, im.targetFbo ? im.targetWidth : Screen::width, im.targetFbo ? im.targetHeight : Screen::height);
    glUseProgram(im.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, im.shadowTex);
    glUniform1i(im.u.shadowMap, 0);
    glUniformMatrix4fv(im.u.model, 1, GL_FALSE, glm::value_ptr(identity));
    const glm::mat3 nm(1.f);
    glUniformMatrix3fv(im.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
    glUniform4f(im.u.color, 1.f, 1.f, 1.f, 1.f);
    glUniform4f(im.u.flags, 0.f, 1.f, 1.f, 0.f);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (int cull = 0; cull < 2; ++cull) {
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        // Opaque, then transparent, then a faded solid's depth-only pass.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // The batched solids' program, under the opaque states.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(im.instancedProgram);
    glUniform1i(im.ui.shadowMap, 0);
    glUniform4f(im.ui.color, 1.f, 1.f, 1.f, 1.f);
    glUniform4f(im.ui.flags, 0.f, 1.f, 1.f, 0.f);
    im.litInstances.assign(1, {identity, {Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0)}});
    im.SendLitInstances();
    im.PointLitInstances(0);
    for (int cull = 0; cull < 2; ++cull) {
        if (cull) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, 1);
    }
    im.UnpointLitInstances();
    im.litInstances.clear();
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

void Renderer::Render() {
    FrameCpu::Scope glScope(FrameCpu::SceneGl);
    Impl& im = *impl_;
    stats_ = RenderStats{};
    const int uploadsBefore = im.uploads;
    im.FreeGarbage();
    const RenderQuality& quality = RenderQuality::Current();
    im.FitShadowMap(quality.shadowMapSize);
    // The window's own target follows the screen; refused, the frame goes to the back buffer.
    if (im.ownTarget && (!im.targetFbo || im.targetWidth != Screen::width || im.targetHeight != Screen::height) &&
        !im.MakeTarget(Screen::width, Screen::height)) {
        Debug::LogWarning("own frame target refused by the driver; drawing into the window directly");
        im.ownTarget = false;
    }
    // A target of ours keeps its pixels between frames: the whole picture (scene and overlay)
    // kept is the target itself, until something draws into it.
    const bool targetKeeps = im.targetFbo != 0;
    auto touchTarget = [&im, targetKeeps] {
        im.fresh = true;
        if (targetKeeps) im.wholeValid = false;
    };

    int fbW = im.targetFbo ? im.targetWidth : Screen::width;
    int fbH = im.targetFbo ? im.targetHeight : Screen::height;
    glBindFramebuffer(GL_FRAMEBUFFER, im.targetFbo);
    glViewport(0, 0, fbW, fbH);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    std::vector<Camera*>& cams = im.cameras;
    cams.assign(Camera::allCameras().begin(), Camera::allCameras().end());
    // By depth, equal depths in the order they were enabled (insertion sort: stable, no buffer).
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j) std::swap(cams[j], cams[j - 1]);
    // The overlay's key for this frame was set (or not) since the last render.
    im.lastOverlayKey = im.overlayKey;
    im.lastOverlaySet = im.overlaySet;
    im.overlayKey = im.pendingOverlayKey;
    im.overlaySet = im.pendingOverlaySet;
    im.partial = im.pendingOverlaySet && im.pendingPartial;
    std::copy_n(im.pendingChanged, 4, im.changed);
    im.pendingOverlaySet = false;
    im.still = false;
    if (cams.empty()) {
        im.sceneKeyValid = false;
        im.keptValid = false;
        im.wholeValid = false;
        im.fresh = true;
        glClearColor(noCameraColor.r, noCameraColor.g, noCameraColor.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    // Shadows are fitted to the main camera's view (or the first camera's).
    Light* light = Light::main();
    bool shadows = shadowsEnabled && im.shadowFbo && light && light->shadows != LightShadows::None;
    Camera* shadowCam = Camera::main() ? Camera::main() : cams.front();
    Vector3 lightDir = light ? Vec3::Normalized(light->direction()) : Vector3(0.f, -1.f, 0.f);
    Matrix4x4 lightVP(1.f);
    float depthRange = 1.f;
    if (shadows) lightVP = LightViewProjection(*shadowCam, lightDir, im.shadowSize, depthRange);
    stats_.shadowMapSize = shadows ? im.shadowSize : 0;
    stats_.shadowFilterTaps = shadows ? quality.shadowFilterTaps : 0;

    // Everything of the frame but the camera, sent once; each camera then rewrites its part.
    FrameUniforms& f = im.frame;
    auto put = [](float* dst, float x, float y, float z, float w) {
        dst[0] = x, dst[1] = y, dst[2] = z, dst[3] = w;
    };
    std::copy_n(glm::value_ptr(lightVP), 16, f.lightViewProj);
    put(f.lightDir, lightDir.x, lightDir.y, lightDir.z, 0.f);
    Color lc = light ? light->color * light->intensity : Color::Black();
    put(f.lightColor, lc.r, lc.g, lc.b, 0.f);
    Color amb = RenderSettings::ambientLight;
    put(f.ambient, amb.r, amb.g, amb.b, 0.f);
    Color fc = RenderSettings::fogColor;
    put(f.fogColor, fc.r, fc.g, fc.b, 0.f);
    put(f.shadow, shadows ? 1.f : 0.f, light ? Mathf::Clamp01(light->shadowStrength) : 0.f,
        1.f / float(std::max(im.shadowSize, 1)), 1.f / std::max(depthRange, 1.f));
    put(f.fog, RenderSettings::fog ? 1.f : 0.f, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
        float(quality.shadowFilterTaps));

    // What this frame would draw, against the last frame: a scene that stands still (the menu's
    // showroom, a paused match behind its panel) is drawn twice, then copied from the kept picture.
    bool still = false;
    {
        FrameCpu::Scope walk(FrameCpu::SceneWalk);
        Fingerprint key;
        key.Add(fbW);
        key.Add(fbH);
        // The frame's uniforms but the camera's own (they still hold the last camera's).
        key.Bytes(f.lightViewProj, offsetof(FrameUniforms, cameraPos) - offsetof(FrameUniforms, lightViewProj));
        key.Bytes(f.fogColor, sizeof f - offsetof(FrameUniforms, fogColor));
        for (const Camera* cam : cams) {
            key.Add(cam->viewProjectionMatrix());
            key.Add(cam->transform().position());
            key.Add(cam->rect);
            key.Add(cam->clearFlags);
            key.Add(cam->backgroundColor);
            key.Add(cam->cullingMask);
        }
        bool moving = false;
        for (const ParticleSystem* ps : EnabledList<ParticleSystem>::All())
            if (ps->particleCount() > 0) moving = true;
        if (!moving) {
            for (const MeshRenderer* r : EnabledList<MeshRenderer>::All()) {
                const Mesh* m = r->mesh();
                key.Add(m);
                key.Word(m ? m->version() : 0);
                const Mesh* cast = r->shadowMesh.get();
                key.Add(cast);
                key.Word(cast ? cast->version() : 0);
                key.Add(r->material());
                key.Add(r->transform().localToWorldMatrix());
                key.Add(r->opacity);
                key.Word(uint64_t(r->castShadows) | uint64_t(r->receiveShadows) << 1 | uint64_t(r->shadowsOnly) << 2 |
                         uint64_t(uint32_t(r->gameObject().layer())) << 8);
            }
            still = im.sceneKeyValid && key.h == im.sceneKey;
        }
        im.sceneKey = key.h;
        im.sceneKeyValid = !moving;
    }
    im.still = still;
    if (still && im.wholeValid && im.overlaySet && im.wholeSceneKey == im.sceneKey &&
        im.wholeOverlayKey == im.overlayKey && im.wholeWidth == fbW && im.wholeHeight == fbH) {
        if (!targetKeeps) im.Blit(im.wholeFbo, im.targetFbo, fbW, fbH);
        stats_.kept = true;
        stats_.overlayKept = true;
        stats_.cameras = int(cams.size());
        return;
    }
    // Only a part of the overlay changed since the last picture, which was of this scene: that
    // picture, the scene alone under the changed part, and the overlay draws only there.
    if (still && im.wholeValid && im.keptValid && im.partial && im.wholeSceneKey == im.sceneKey &&
        im.wholeOverlayKey == im.lastOverlayKey && im.wholeWidth == fbW && im.wholeHeight == fbH &&
        im.keptWidth == fbW && im.keptHeight == fbH) {
        if (!targetKeeps) im.Blit(im.wholeFbo, im.targetFbo, fbW, fbH);
        touchTarget();
        const int* c = im.changed;
        if (c[2] > 0 && c[3] > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, im.keptFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, im.targetFbo);
            glBlitFramebuffer(c[0], c[1], c[0] + c[2], c[1] + c[3], c[0], c[1], c[0] + c[2], c[1] + c[3],
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, im.targetFbo);
        }
        stats_.kept = true;
        stats_.overlayPartial = true;
        stats_.cameras = int(cams.size());
        return;
    }
    if (still && im.keptValid && im.keptWidth == fbW && im.keptHeight == fbH) {
        touchTarget();
        im.Blit(im.keptFbo, im.targetFbo, fbW, fbH);
        stats_.kept = true;
        stats_.cameras = int(cams.size());
        return;
    }

    touchTarget();
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &f);

    if (shadows) {
        Plane lp[6];
        GeometryUtility::CalculateFrustumPlanes(lightVP, lp);
        Fingerprint key;
        key.Add(lightVP);
        {
            FrameCpu::Scope walk(FrameCpu::SceneWalk);
            im.casters.clear();
            for (MeshRenderer* r : EnabledList<MeshRenderer>::All()) {
                if (!r->castShadows || r->material().transparent) continue;
                // What the shadowed view leaves out casts nothing onto it either.
                const int layer = r->gameObject().layer();
                if (layer >= 0 && layer < 32 && !(shadowCam->cullingMask & (1u << layer))) continue;
                Mesh* m = r->castingMesh();
                if (!m || m->triangleCount() == 0) continue;
                Bounds wb;
                r->GetWorldBounds(wb, m);
                if (!GeometryUtility::TestPlanesAABB(lp, wb)) continue;
                DrawItem item{m, nullptr, r->transform().localToWorldMatrix(), false, 0.f};
                item.order = uint32_t(im.casters.size());
                item.mirrored = glm::determinant(glm::mat3(item.model)) < 0.f;
                im.casters.push_back(item);
            }
            // Depth alone lands in the map, so order does not show: casters sharing a mesh (wheels,
            // bullets, props) draw as one instanced run, those turned inside out apart.
            std::sort(im.casters.begin(), im.casters.end(), [](const DrawItem& a, const DrawItem& b) {
                if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
                if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
                return a.order < b.order;
            });
            key.Word(uint64_t(oneSidedClosedCasters));
            for (const DrawItem& c : im.casters) {
                key.Add(c.mesh);
                key.Word(c.mesh->version());
                key.Add(c.model);
            }
        }
        // Casters and light as they were when the map was drawn: it still holds.
        const bool mapHolds = im.shadowValid && key.h == im.shadowKey;
        im.shadowKey = key.h;
        im.shadowValid = true;
        if (!mapHolds) {
            im.BeginShadowPass();
            glClear(GL_DEPTH_BUFFER_BIT);
            im.instanceModels.clear();
            size_t kept = 0;
            for (const DrawItem& c : im.casters)
                if (im.UploadCaster(*c.mesh)) {
                    im.casters[kept++] = c;
                    im.instanceModels.push_back(c.model);
                }
            im.casters.resize(kept);
            if (!im.instanceModels.empty()) {
                glBindBuffer(GL_ARRAY_BUFFER, im.instanceVbo);
                const size_t bytes = im.instanceModels.size() * sizeof(Matrix4x4);
                if (im.instanceModels.size() > im.instanceCapacity) {
                    im.instanceCapacity = std::max(im.instanceModels.size(), im.instanceCapacity * 2);
                    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(im.instanceCapacity * sizeof(Matrix4x4)), nullptr,
                                 GL_STREAM_DRAW);
                }
                glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), im.instanceModels.data());
            }
            bool culling = false;
            for (size_t i = 0; i < im.casters.size();) {
                size_t j = i + 1;
                while (j < im.casters.size() && im.casters[j].mesh == im.casters[i].mesh &&
                       im.casters[j].mirrored == im.casters[i].mirrored)
                    ++j;
                const Mesh::Gpu& g = im.casters[i].mesh->gpu();
                // A closed shape's faces turned from the light lie behind its near side: leave them out.
                const bool cull = oneSidedClosedCasters && g.shadowClosed && !im.casters[i].mirrored;
                if (cull != culling) {
                    if (cull) glEnable(GL_CULL_FACE);
                    else glDisable(GL_CULL_FACE);
                    culling = cull;
                }
                glBindVertexArray(g.vao);
                im.PointInstances(i);
                glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
                ++stats_.drawCalls;
                ++stats_.shadowDrawCalls;
                const int triangles = g.indexCount / 3 * int(j - i);
                stats_.shadowTriangles += triangles;
                if (cull) stats_.shadowOneSidedTriangles += triangles;
                i = j;
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            im.EndShadowPass();
            glBindFramebuffer(GL_FRAMEBUFFER, im.targetFbo);
        } else {
            stats_.shadowMapKept = true;
        }
    }

    glUseProgram(im.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, im.shadowTex);
    glUniform1i(im.u.shadowMap, 0);
    glFrontFace(GL_CW);  // our left-handed frame: fronts wind clockwise on screen

    auto draw = [&](const DrawItem& it) {
        if (!im.Upload(*it.mesh)) return;
        const Material& mat = *it.material;
        glUniformMatrix4fv(im.u.model, 1, GL_FALSE, glm::value_ptr(it.model));
        const glm::mat3 nm = NormalMatrix(it.model);
        glUniformMatrix3fv(im.u.normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(im.u.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a * it.opacity);
        glUniform4f(im.u.flags, mat.vertexColors ? 1.f : 0.f, mat.lit ? 1.f : 0.f, it.receiveShadows ? 1.f : 0.f,
                    mat.softDisc ? 1.f : 0.f);
        if (mat.cullBackFaces) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        glBindVertexArray(it.mesh->gpu().vao);
        glDrawElements(GL_TRIANGLES, it.mesh->gpu().indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += it.mesh->gpu().indexCount / 3;
    };

    for (Camera* cam : cams) {
        ++stats_.cameras;
        int vx = int(cam->rect.x * float(fbW)), vy = int(cam->rect.y * float(fbH));
        int vw = std::max(1, int(cam->rect.width * float(fbW))), vh = std::max(1, int(cam->rect.height * float(fbH)));
        glViewport(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        glDepthMask(GL_TRUE);
        if (cam->clearFlags == CameraClearFlags::SolidColor) {
            Color bg = cam->backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam->clearFlags == CameraClearFlags::Depth) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);

        Matrix4x4 vp = cam->viewProjectionMatrix();
        Vector3 cp = cam->transform().position();
        std::copy_n(glm::value_ptr(vp), 16, f.viewProj);
        put(f.cameraPos, cp.x, cp.y, cp.z, 1.f);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &f);

        {
            FrameCpu::Scope walk(FrameCpu::SceneWalk);
            Plane planes[6];
            GeometryUtility::CalculateFrustumPlanes(vp, planes);
            im.opaque.clear();
            im.transparent.clear();
            Gather(*cam, planes, im.opaque, im.transparent, stats_);
            // Particles: camera-facing quads in world space.
            Vector3 right = cam->transform().right(), up = cam->transform().up();
            for (ParticleSystem* ps : EnabledList<ParticleSystem>::All()) {
                if (ps->particleCount() == 0) continue;
                int layer = ps->gameObject().layer();
                if (layer >= 0 && layer < 32 && !(cam->cullingMask & (1u << layer))) continue;
                Mesh& m = ps->BuildBillboards(right, up);
                Bounds b = m.bounds();
                if (!GeometryUtility::TestPlanesAABB(planes, b)) {
                    ++stats_.culled;
                    continue;
                }
                im.transparent.push_back({&m, &ps->drawMaterial(), Matrix4x4(1.f), false,
                                          glm::dot(b.center - cp, cam->transform().forward())});
            }

            // By mesh, then what the material draws (cars of one model each hold a material of
            // their own, alike), so solids alike stand next to each other and draw as one.
            std::sort(im.opaque.begin(), im.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
                if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
                const int m = CompareLooks(*a.material, *b.material);
                if (m != 0) return m < 0;
                if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
                return a.sortKey < b.sortKey;
            });
            // Far to near; equal distances in gathered order, as a stable sort would leave them
            // (std::stable_sort takes a heap buffer every call).
            for (size_t i = 0; i < im.transparent.size(); ++i) im.transparent[i].order = uint32_t(i);
            std::sort(im.transparent.begin(), im.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
                if (a.sortKey != b.sortKey) return a.sortKey > b.sortKey;
                return a.order < b.order;
            });
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // Runs of the same mesh, material and shadow flag go as one instanced draw.
        auto sameRun = [](const DrawItem& a, const DrawItem& b) {
            return a.mesh == b.mesh && a.receiveShadows == b.receiveShadows &&
                   CompareLooks(*a.material, *b.material) == 0;
        };
        im.litInstances.clear();
        for (size_t i = 0; i < im.opaque.size();) {
            size_t j = i + 1;
            while (j < im.opaque.size() && sameRun(im.opaque[j], im.opaque[i])) ++j;
            if (j - i > 1)
                for (size_t k = i; k < j; ++k) {
                    const glm::mat3 nm = NormalMatrix(im.opaque[k].model);
                    im.litInstances.push_back(
                        {im.opaque[k].model, {Vector4(nm[0], 0.f), Vector4(nm[1], 0.f), Vector4(nm[2], 0.f)}});
                }
            i = j;
        }
        im.SendLitInstances();
        size_t instance = 0;
        for (size_t i = 0; i < im.opaque.size();) {
            size_t j = i + 1;
            while (j < im.opaque.size() && sameRun(im.opaque[j], im.opaque[i])) ++j;
            if (j - i == 1) {
                draw(im.opaque[i]);
                i = j;
                continue;
            }
            const DrawItem& it = im.opaque[i];
            const size_t first = instance;
            instance += j - i;
            i = j;
            if (!im.Upload(*it.mesh)) continue;
            const Material& mat = *it.material;
            glUseProgram(im.instancedProgram);
            glUniform1i(im.ui.shadowMap, 0);
            glUniform4f(im.ui.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
            glUniform4f(im.ui.flags, mat.vertexColors ? 1.f : 0.f, mat.lit ? 1.f : 0.f, it.receiveShadows ? 1.f : 0.f,
                        mat.softDisc ? 1.f : 0.f);
            if (mat.cullBackFaces) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
            glBindVertexArray(it.mesh->gpu().vao);
            im.PointLitInstances(first);
            const GLsizei count = GLsizei(instance - first);
            glDrawElementsInstanced(GL_TRIANGLES, it.mesh->gpu().indexCount, GL_UNSIGNED_INT, nullptr, count);
            im.UnpointLitInstances();
            ++stats_.drawCalls;
            stats_.triangles += it.mesh->gpu().indexCount / 3 * count;
            glUseProgram(im.program);
        }
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& it : im.transparent) {
            if (it.depthPrepass) {
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glDepthMask(GL_TRUE);
                draw(it);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glDepthMask(GL_FALSE);
            }
            draw(it);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    stats_.meshUploads = im.uploads - uploadsBefore;
    // The second frame alike: keep its picture for the frames that follow.
    im.keptValid = false;
    if (still && keepStillFrames && im.SavePicture(im.keptFbo, im.keptColor, im.keptWidth, im.keptHeight, fbW, fbH))
        im.keptValid = true;
}

void Renderer::SetOverlayKey(uint64_t key, bool partial, const int changed[4]) {
    Impl& im = *impl_;
    im.pendingOverlayKey = key;
    im.pendingOverlaySet = true;
    im.pendingPartial = partial && changed;
    for (int i = 0; i < 4; ++i) im.pendingChanged[i] = changed ? changed[i] : 0;
}

bool Renderer::overlayLimit(int rect[4]) const {
    if (!stats_.overlayPartial) return false;
    std::copy_n(impl_->changed, 4, rect);
    return true;
}

void Renderer::OverlayDrawn() {
    Impl& im = *impl_;
    // A scene that may stand still next frame (nothing in it always moves): the whole picture
    // is kept, for a next frame alike or one whose overlay changed only in part.
    im.wholeValid = false;
    im.fresh = true;
    if (!keepStillFrames || !im.sceneKeyValid || !im.overlaySet) return;
    const int w = im.TargetWidth(), h = im.TargetHeight();
    if (im.targetFbo) {
        // Our own target holds it as it stands.
        im.wholeValid = true;
        im.wholeWidth = w;
        im.wholeHeight = h;
        im.wholeSceneKey = im.sceneKey;
        im.wholeOverlayKey = im.overlayKey;
        return;
    }
    if (!im.SavePicture(im.wholeFbo, im.wholeColor, im.wholeWidth, im.wholeHeight, w, h)) return;
    im.wholeValid = true;
    im.wholeSceneKey = im.sceneKey;
    im.wholeOverlayKey = im.overlayKey;
}

}  // namespace td
