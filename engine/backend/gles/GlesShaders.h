// The renderer's one shader program, GLSL ES 1.00 (WebGL 1 compatible), and the vertex it
// reads. Every item the renderer draws is quads of this vertex; the `mode` of a vertex picks
// how the fragment is shaded, so items of every kind share a batch while their texture is
// the same.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace eng {

enum class ShadeMode : uint8_t {
    Flat = 0,  // texture × colour; on strips the edges across (shape y = ±1) are softened
    Ball = 1,  // glossy sphere in the unit disc of shape x, y
    Dot = 2,   // soft round spot in the unit disc (untextured particles)
    Text = 3,  // distance-field glyph: the texture's alpha is the distance to the outline
};

struct BatchVertex {
    float x, y;  // screen pixels, origin bottom left
    float u, v;
    uint8_t r, g, b, a;  // straight alpha
    float sx, sy;        // position in the shape, -1..1
    float mode;          // ShadeMode
    float aa;            // edge softness in shape units (text: alpha units)
};
static_assert(sizeof(BatchVertex) == 36);

struct BatchProgram {
    GLuint program = 0;
    GLint screenScale = -1;  // uniform vec2: 2 / screen size
    GLint texture = -1;
    static constexpr GLuint kPosition = 0, kUv = 1, kColor = 2, kShape = 3;
};

// Compiles and links the program; on failure returns false with the compiler's log.
bool BuildBatchProgram(BatchProgram& out, std::string& error);

struct AttributeBinding {
    GLuint location;
    const char* name;
};
// Compiles both stages and links them with each attribute at its location: the program, or 0
// with the compiler's or linker's log in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource,
                    std::initializer_list<AttributeBinding> attributes, std::string& error);

}  // namespace eng
