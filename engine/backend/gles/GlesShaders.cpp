// Shader sources of the renderer's programs and their compilation.
#include "engine/backend/gles/GlesShaders.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <vector>

#include "engine/math/Vec3.h"

namespace eng {

namespace {

// Every program places its vertices the same way; each passes on only what its pixels read.
#define BT_POSITION                                                      \
    "attribute vec2 a_position;\n"                                       \
    "uniform vec3 u_toClipX;\n"                                          \
    "uniform vec3 u_toClipY;\n"                                          \
    "vec4 ClipPosition() {\n"                                            \
    "    vec3 p = vec3(a_position, 1.0);\n"                              \
    "    return vec4(dot(u_toClipX, p), dot(u_toClipY, p), 0.0, 1.0);\n" \
    "}\n"

// Full precision where the GL has it: a software GL that honours mediump rounds every value
// to a half float, which costs it more than full floats do; the picture is the same or better.
#define BT_PRECISION                      \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n" \
    "precision highp float;\n"            \
    "#else\n"                             \
    "precision mediump float;\n"          \
    "#endif\n"

// Flat and textured pixels are the plainest a GL can shade (and a software GL has quick paths
// for them): the soft edges of strips are geometry, with alpha falling to 0 across them.
const char* const kFlatVertex = BT_POSITION R"(
attribute vec4 a_color;
varying vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = ClipPosition();
}
)";

const char* const kFlatFragment = BT_PRECISION R"(
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* const kTexturedVertex = BT_POSITION R"(
attribute vec2 a_uv;
attribute vec4 a_color;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = ClipPosition();
}
)";

const char* const kTexturedFragment = BT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

// Texture × opaque white: a software GL saves the colour's interpolation and the multiply on
// every pixel of the track, the stamps and white pictures.
const char* const kPlainTexturedVertex = BT_POSITION R"(
attribute vec2 a_uv;
varying vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = ClipPosition();
}
)";

const char* const kPlainTexturedFragment = BT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv);
}
)";

// The ball picture holds the lighting worked out once: how much of the colour shows (red,
// scaled down by 1.5) and how much white is added (green); alpha is the disc's coverage.
const char* const kBallVertex = BT_POSITION R"(
attribute vec4 a_color;
attribute vec3 a_shape;
varying vec2 v_ball;
varying vec4 v_color;
void main() {
    v_ball = a_shape.xy * 0.5 + 0.5;
    v_color = a_color;
    gl_Position = ClipPosition();
}
)";

const char* const kBallFragment = BT_PRECISION R"(
uniform sampler2D u_ball;
varying vec2 v_ball;
varying vec4 v_color;
void main() {
    vec4 lit = texture2D(u_ball, v_ball);
    gl_FragColor = vec4(min(v_color.rgb * (lit.r * 1.5) + lit.g, 1.0), v_color.a * lit.a);
}
)";

const char* const kPaintedBallVertex = BT_POSITION R"(
attribute vec2 a_uv;
attribute vec4 a_color;
attribute vec3 a_shape;
varying vec2 v_uv;
varying vec2 v_ball;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_ball = a_shape.xy * 0.5 + 0.5;
    v_color = a_color;
    gl_Position = ClipPosition();
}
)";

const char* const kPaintedBallFragment = BT_PRECISION R"(
uniform sampler2D u_texture;
uniform sampler2D u_ball;
varying vec2 v_uv;
varying vec2 v_ball;
varying vec4 v_color;
void main() {
    vec4 c = texture2D(u_texture, v_uv) * v_color;
    vec4 lit = texture2D(u_ball, v_ball);
    gl_FragColor = vec4(min(c.rgb * (lit.r * 1.5) + lit.g, 1.0), c.a * lit.a);
}
)";

// The outline and the glyph in one pass: each pixel is shaded once whatever the outline.
// World text: the glyph and its outline are contours of a distance field (alpha), `shape`
// (outline band, 0, edge softness). Interface glyphs: the ink is the coverage (colour), the
// outline a halo as eight copies offset all round and laid over each other would make it:
// about four of them cover a point on the ink's edge, fewer further out, none beyond the
// reach, all eight deep inside; `shape` (reach, 1, what one copy takes off as a power of two).
const char* const kTextVertex = BT_POSITION R"(
attribute vec2 a_uv;
attribute vec4 a_color;
attribute vec3 a_shape;
attribute vec4 a_outline;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_outline;
varying vec3 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_outline = a_outline;
    v_shape = a_shape;
    gl_Position = ClipPosition();
}
)";

const char* const kTextFragment = BT_PRECISION R"(
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_outline;
varying vec3 v_shape;
void main() {
    vec4 t = texture2D(u_texture, v_uv);
    float d = t.a;
    float width = v_shape.x, soft = v_shape.z;
    float fill = smoothstep(0.5 - soft, 0.5 + soft, d);
    float line = v_outline.a * smoothstep(0.5 - width - soft, 0.5 - width + soft, d);
    float copies = clamp(4.0 + 4.0 * (d - 0.5) / max(width, 0.001), 0.0, 8.0);
    fill = v_color.a * mix(fill, t.r, v_shape.y);
    line = mix(line, 1.0 - exp2(-soft * copies), v_shape.y) * (1.0 - fill);
    float a = fill + line;
    gl_FragColor = vec4((v_color.rgb * fill + v_outline.rgb * line) / max(a, 1.0 / 1024.0), a);
}
)";

#undef BT_POSITION
#undef BT_PRECISION

GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(len > 1 ? len : 1));
    glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource,
                    std::initializer_list<AttributeBinding> attributes, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    for (const AttributeBinding& a : attributes) glBindAttribLocation(p, a.location, a.name);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(p, GLsizei(log.size()), nullptr, log.data());
        error = std::string("shader link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool BuildShadePrograms(ShadePrograms& out, std::string& error) {
    struct Sources {
        const char* vertex;
        const char* fragment;
    };
    const Sources sources[] = {{kFlatVertex, kFlatFragment}, {kTexturedVertex, kTexturedFragment},
                               {kBallVertex, kBallFragment}, {kPaintedBallVertex, kPaintedBallFragment},
                               {kTextVertex, kTextFragment}, {kPlainTexturedVertex, kPlainTexturedFragment}};
    static_assert(std::size(sources) == std::tuple_size_v<ShadePrograms>);
    for (size_t i = 0; i < std::size(sources); ++i) {
        GLuint p = BuildProgram(sources[i].vertex, sources[i].fragment,
                                {{ShadeProgram::kPosition, "a_position"},
                                 {ShadeProgram::kUv, "a_uv"},
                                 {ShadeProgram::kColor, "a_color"},
                                 {ShadeProgram::kShape, "a_shape"},
                                 {ShadeProgram::kOutline, "a_outline"}},
                                error);
        if (!p) {
            DeleteShadePrograms(out);
            return false;
        }
        ShadeProgram& sp = out[i];
        sp.program = p;
        sp.toClipX = glGetUniformLocation(p, "u_toClipX");
        sp.toClipY = glGetUniformLocation(p, "u_toClipY");
        sp.texture = glGetUniformLocation(p, "u_texture");
        sp.ballPicture = glGetUniformLocation(p, "u_ball");
        // Samplers never change unit: set once.
        glUseProgram(p);
        if (sp.texture >= 0) glUniform1i(sp.texture, 0);
        if (sp.ballPicture >= 0) glUniform1i(sp.ballPicture, 1);
    }
    glUseProgram(0);
    return true;
}

namespace {

float SmoothStep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Image MakeLitBallImage(int size) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(size_t(size) * size_t(size) * 4);
    const Vec3 l = Vec3{-0.45f, 0.55f, 0.70f}.Normalized();
    const Vec3 h = (l + Vec3{0, 0, 1}).Normalized();
    // The disc's edge is soft over about a texel and a half; filtering does the rest.
    const float aa = 3.0f / float(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = (float(x) + 0.5f) / float(size) * 2 - 1, py = (float(y) + 0.5f) / float(size) * 2 - 1;
            const float d = std::sqrt(px * px + py * py);
            const float edge = 1 - SmoothStep(1 - aa, 1, d);
            // Outside the disc the rim's light goes on, so filtered edges keep its colour.
            if (d > 1) {
                px /= d;
                py /= d;
            }
            const float d2 = std::min(px * px + py * py, 1.0f), dc = std::sqrt(d2);
            const Vec3 n{px, py, std::sqrt(std::max(1 - d2, 0.0f))};
            const float diffuse = std::max(Vec3::Dot(n, l), 0.0f);
            float shade = (0.60f + 0.50f * diffuse) * (1 + (0.80f - 1) * SmoothStep(0.72f, 1, dc));
            const float specular = std::pow(std::max(Vec3::Dot(n, h), 0.0f), 32.0f);
            const float sx = px + 0.30f, sy = py - 0.36f;
            const float spot = 1 - SmoothStep(0, 0.45f, std::sqrt(sx * sx + sy * sy));
            const float white = 0.30f * spot * spot;
            const float lip = SmoothStep(0.80f, 0.97f, dc) * std::max(-py, 0.0f);
            shade = shade * (1 - white) + 0.25f * lip;
            uint8_t* o = &img.pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
            o[0] = Byte(shade / kBallTintScale);
            o[1] = Byte(white + 0.45f * specular);
            o[2] = 0;
            o[3] = Byte(edge);
        }
    return img;
}

Image MakeSoftDotImage(int size) {
    Image img;
    img.width = img.height = size;
    img.pixels.resize(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float px = (float(x) + 0.5f) / float(size) * 2 - 1,
                        py = (float(y) + 0.5f) / float(size) * 2 - 1;
            const float f = 1 - SmoothStep(0, 1, std::sqrt(px * px + py * py));
            uint8_t* o = &img.pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
            o[0] = o[1] = o[2] = 255;
            o[3] = Byte(f * f);
        }
    return img;
}

void DeleteShadePrograms(ShadePrograms& programs) {
    for (ShadeProgram& p : programs) {
        if (p.program) glDeleteProgram(p.program);
        p = {};
    }
}

}  // namespace eng
