// ImGui's draw lists through GLES2: shader, font texture, buffer upload and clipped draws.
#include "app/ImGuiGles2.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "engine/backend/gles/GlesShaders.h"

namespace bt {

namespace {

// Init hands these slots to BuildProgram beside the attribute names, and Render points the same
// slots at ImDrawVert's fields, so the numbers have to agree in both places.
constexpr GLuint kPosition = 0, kUv = 1, kColor = 2;

const char* const kVertexShader = R"(
uniform mat4 u_projection;
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// A GLES2 fragment shader has no default float precision, so it would not compile without the
// precision line. ImGui's filled shapes sample a white texel of the font atlas, which lets this
// one program draw both text and plain colour.
const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_uv);
}
)";

}  // namespace

// Names still at 0 are skipped, so this also works after an Init that stopped early or was not
// called. The ImGui context may already be gone, and GetIO needs one; if it lives, its atlas must
// not keep the id of a deleted texture.
ImGuiGles2::~ImGuiGles2() {
    if (_program) glDeleteProgram(_program);
    if (_fontTexture) glDeleteTextures(1, &_fontTexture);
    if (_vertexBuffer) glDeleteBuffers(1, &_vertexBuffer);
    if (_indexBuffer) glDeleteBuffers(1, &_indexBuffer);
    if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

bool ImGuiGles2::Init(std::string& error) {
    _program = eng::BuildProgram(kVertexShader, kFragmentShader,
                                 {{kPosition, "a_position"}, {kUv, "a_uv"}, {kColor, "a_color"}}, error);
    if (!_program) {
        error = "the debug panel's " + error;
        return false;
    }
    _projection = glGetUniformLocation(_program, "u_projection");
    _sampler = glGetUniformLocation(_program, "u_texture");
    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // ImGui builds the atlas here if it has not been built, so fonts have to be added before Init.
    // The pixels stay the atlas's own memory and are not freed here.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &_fontTexture);
    glBindTexture(GL_TEXTURE_2D, _fontTexture);
    // GL's default minifying filter expects mipmaps; with the single level uploaded below, the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GLES2 requires clamping for textures whose sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The GL name travels through ImGui as a pointer-sized id; Render casts it back the same way
    // for each draw command.
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(_fontTexture)));
    if (glGetError() != GL_NO_ERROR) {
        error = "the debug panel's font texture was refused";
        return false;
    }
    return true;
}

void ImGuiGles2::Render(const ImDrawData* data) {
    if (!_program || !data || data->CmdListsCount == 0) return;
    const float fbW = data->DisplaySize.x * data->FramebufferScale.x;
    const float fbH = data->DisplaySize.y * data->FramebufferScale.y;
    if (fbW <= 0 || fbH <= 0) return;

    glViewport(0, 0, GLsizei(fbW), GLsizei(fbH));
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that the target keeps its coverage: half-transparent over
    // opaque gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);

    // ImGui's space (top left origin, y down, in window points) to clip space.
    const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
    // clang-format off
    const float projection[16] = {
        2.0f / (r - l),    0.0f,              0.0f,  0.0f,
        0.0f,              2.0f / (t - b),    0.0f,  0.0f,
        0.0f,              0.0f,              -1.0f, 0.0f,
        (r + l) / (l - r), (t + b) / (b - t), 0.0f,  1.0f,
    };
    // clang-format on
    glUseProgram(_program);
    // The array is in column order, as GLES2 demands with GL_FALSE. For an 800x600 display at 0,0,
    // x 0 and 800 map to -1 and 1, and y 0 and 600 to 1 and -1.
    glUniformMatrix4fv(_projection, 1, GL_FALSE, projection);
    glUniform1i(_sampler, 0);
    glActiveTexture(GL_TEXTURE0);
    // The attribute pointers below capture the buffer bound at that moment, so it is bound first.
    // The loop then refills the same buffer, and the pointers stay valid.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColor);
    const auto stride = GLsizei(sizeof(ImDrawVert));
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));

    const ImVec2 clipOff = data->DisplayPos, clipScale = data->FramebufferScale;
    constexpr GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * int(sizeof(ImDrawVert))),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size * int(sizeof(ImDrawIdx))),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // Only the reset request is known here; the panel installs no callbacks.
                continue;
            }
            // ClipRect holds two corners, not a size. With scale 2 and a 1200 pixel high target, y
            // 10 to 60 becomes 20 to 120, so the scissor box starts at 1200 - 120 = 1080 and is
            // 100 high.
            const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x;
            const float y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x;
            const float y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // GL's scissor box counts from the bottom left.
            glScissor(GLint(x0), GLint(fbH - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices while GL wants bytes: offset 300 with 16-bit indices is
            // byte 600.
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount), indexType,
                           reinterpret_cast<const void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
        }
    }
    glDisableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kUv);
    glDisableVertexAttribArray(kColor);
    // A scissor left on would also clip the next glClear to the last command's rectangle.
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace bt
