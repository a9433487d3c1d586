// Draws Dear ImGui's frames with OpenGL ES 2 (and so WebGL 1): one program, the font atlas as
// the one texture, the draw lists streamed into one vertex and one index buffer per frame.
// The packaged ImGui carries no GLES2 renderer, and its GL3 one needs a desktop GL loader.
//
// Needs the GL context current from Init to destruction. It leaves blending on, scissoring off
// and no vertex attribute enabled; the game's renderer sets everything else it needs itself.
#pragma once

#include <GLES2/gl2.h>

#include <string>

struct ImDrawData;

namespace bt {

class ImGuiGles2 {
public:
    ImGuiGles2() = default;
    ~ImGuiGles2();
    ImGuiGles2(const ImGuiGles2&) = delete;
    ImGuiGles2& operator=(const ImGuiGles2&) = delete;

    // Compiles the program and uploads the current ImGui context's font atlas; false with
    // `error` set when GL refuses.
    bool Init(std::string& error);
    void Render(const ImDrawData* data);

private:
    GLuint _program = 0, _fontTexture = 0, _vertexBuffer = 0, _indexBuffer = 0;
    GLint _projection = -1, _sampler = -1;
};

}  // namespace bt
