// Texture-backed framebuffers.
#include "engine/backend/gles/GlesTarget.h"

#include <GLES2/gl2ext.h>

#include <cstring>

namespace eng {

// Creates and deletes textures paired with a framebuffer that draws into them; a failed creation
// goes through the same deletion as a normal release, so the caller's two handles end up both set
// or both 0.
bool OffersBgraTextures() {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
}

bool MakeTextureTarget(GLenum format, int width, int height, GLuint& texture, GLuint& framebuffer) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // ES 2 wants the internal format equal to the format, hence `format` twice; the null data only
    // reserves storage, leaving the texels undefined until drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Read texel for pixel: the nearest texel is the picture, at half the cost of filtering four.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The default minifying filter reads mipmaps, and with level 0 alone the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        // Zeroes both handles, so GlesStampAtlas::Init can go on to GL_RGBA after a refused BGRA
        // attempt.
        DeleteTextureTarget(texture, framebuffer);
        // A refused attempt's errors are its own.
        while (glGetError() != GL_NO_ERROR) continue;
    }
    return ok;
}

void DeleteTextureTarget(GLuint& texture, GLuint& framebuffer) {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (texture) glDeleteTextures(1, &texture);
    // Zeroed handles make a second call do nothing.
    texture = framebuffer = 0;
}

}  // namespace eng
