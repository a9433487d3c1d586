// Shader sources of the batch program and their compilation.
#include "engine/backend/gles/GlesShaders.h"

#include <vector>

namespace eng {

namespace {

const char* const kVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
attribute vec4 a_shape;
uniform vec2 u_screenScale;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    gl_Position = vec4(a_position * u_screenScale - 1.0, 0.0, 1.0);
}
)";

// Balls are lit as spheres from the upper left: a diffuse term, a sharp specular point, a
// broad soft highlight and a darker rim, so they read as glossy at any size. The edge is
// anti-aliased over `aa`, about a pixel and a half, without derivative extensions.
const char* const kFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
varying vec4 v_shape;
void main() {
    vec4 tex = texture2D(u_texture, v_uv);
    vec4 c = tex * v_color;
    float mode = v_shape.z;
    float aa = v_shape.w;
    vec2 p = v_shape.xy;
    if (mode < 0.5) {
        if (aa > 0.0) c.a *= clamp((1.0 - abs(p.y)) / aa, 0.0, 1.0);
    } else if (mode < 1.5) {
        float d2 = dot(p, p);
        float d = sqrt(d2);
        float edge = 1.0 - smoothstep(1.0 - aa, 1.0, d);
        vec3 n = vec3(p, sqrt(max(1.0 - d2, 0.0)));
        vec3 l = normalize(vec3(-0.45, 0.55, 0.70));
        float diffuse = max(dot(n, l), 0.0);
        vec3 col = c.rgb * (0.60 + 0.50 * diffuse);
        col *= mix(1.0, 0.80, smoothstep(0.72, 1.0, d));
        float spec = pow(max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0), 32.0);
        vec2 s = p - vec2(-0.30, 0.36);
        float spot = 1.0 - smoothstep(0.0, 0.45, length(s));
        col = mix(col, vec3(1.0), 0.30 * spot * spot);
        col += vec3(0.45) * spec;
        float lip = smoothstep(0.80, 0.97, d) * max(-p.y, 0.0);
        col += c.rgb * 0.25 * lip;
        c = vec4(min(col, vec3(1.0)), c.a * edge);
    } else if (mode < 2.5) {
        float f = 1.0 - smoothstep(0.0, 1.0, length(p));
        c.a *= f * f;
    } else {
        float a = smoothstep(0.5 - aa, 0.5 + aa, tex.a);
        c = vec4(v_color.rgb, v_color.a * a);
    }
    gl_FragColor = c;
}
)";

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

bool BuildBatchProgram(BatchProgram& out, std::string& error) {
    GLuint p = BuildProgram(kVertexSource, kFragmentSource,
                            {{BatchProgram::kPosition, "a_position"},
                             {BatchProgram::kUv, "a_uv"},
                             {BatchProgram::kColor, "a_color"},
                             {BatchProgram::kShape, "a_shape"}},
                            error);
    if (!p) return false;
    out.program = p;
    out.screenScale = glGetUniformLocation(p, "u_screenScale");
    out.texture = glGetUniformLocation(p, "u_texture");
    return true;
}

}  // namespace eng
