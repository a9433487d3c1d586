// Textures that the renderer draws into through a framebuffer of their own (the stamp atlas,
// the still layer), read back texel for pixel.
//
// Needs a current GL context.
#pragma once

#include <GLES2/gl2.h>

namespace eng {

// The GL takes textures in its own BGRA pixel order (GL_EXT_texture_format_BGRA8888).
bool OffersBgraTextures();

// A `width` x `height` texture in `format` (GL_RGBA or GL_BGRA_EXT), clamped, NEAREST both
// ways, and a framebuffer that draws into it. False when the framebuffer is incomplete: then
// neither is kept and the GL errors of the attempt are cleared. The framebuffer bound after
// is the screen's.
bool MakeTextureTarget(GLenum format, int width, int height, GLuint& texture, GLuint& framebuffer);
void DeleteTextureTarget(GLuint& texture, GLuint& framebuffer);

}  // namespace eng
