// The renderer's shader programs, GLSL ES 1.00 (WebGL 1 compatible), and the vertex they all
// read. There is one program per kind of shading, each doing only what its items need per
// pixel: on a software GL or a small phone GPU the cost of a frame is its pixels' shading.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/render/Texture.h"

namespace eng {

enum class ShadeMode : uint8_t {
    Flat = 0,         // the colour
    Textured = 1,     // texture × colour
    Ball = 2,         // a glossy sphere from the pre-lit ball picture, tinted by the colour
    PaintedBall = 3,  // the same over a texture × colour (the rainbow bubble)
    Text = 4,         // distance-field glyph, with an optional outline: the texture's alpha is the distance
};
inline constexpr int kShadeModeCount = 5;

struct BatchVertex {
    float x, y;  // screen pixels, origin bottom left (world units for static geometry)
    float u, v;
    uint8_t r, g, b, a;  // straight alpha
    float sx, sy;  // balls: position in the ball picture, -1..1; text: x the outline's width in alpha units
    float edge;    // text: softness of the glyph's edge in alpha units
    uint8_t outline[4];  // text: the outline's colour, straight alpha (0: none)
};
static_assert(sizeof(BatchVertex) == 36);

struct ShadeProgram {
    GLuint program = 0;
    GLint toClipX = -1, toClipY = -1;  // uniform vec3 rows: clip x, y = row · (x, y, 1)
    GLint texture = -1;                // sampler on unit 0
    GLint ballPicture = -1;            // sampler on unit 1 (balls)
    static constexpr GLuint kPosition = 0, kUv = 1, kColor = 2, kShape = 3, kOutline = 4;
    static constexpr GLuint kAttributeCount = 5;
};
// Textured items whose colour is opaque white have a program of their own, after one per
// ShadeMode: the texel as it is, with no colour to carry or multiply.
inline constexpr size_t kPlainTexturedProgram = kShadeModeCount;
using ShadePrograms = std::array<ShadeProgram, kShadeModeCount + 1>;

// How the pre-lit ball picture is read: colour × (r × kBallTintScale) + g, coverage in alpha.
inline constexpr float kBallTintScale = 1.5f;

// The picture the ball programs read, `size` texels square (a power of two, for mipmaps).
Image MakeLitBallImage(int size);
// White, with the soft round spot of untextured particles in its alpha.
Image MakeSoftDotImage(int size);

// Compiles and links every program; on failure returns false with the compiler's log.
bool BuildShadePrograms(ShadePrograms& out, std::string& error);
void DeleteShadePrograms(ShadePrograms& programs);

struct AttributeBinding {
    GLuint location;
    const char* name;
};
// Compiles both stages and links them with each attribute at its location: the program, or 0
// with the compiler's or linker's log in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource,
                    std::initializer_list<AttributeBinding> attributes, std::string& error);

}  // namespace eng
