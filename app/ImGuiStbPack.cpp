// The font packing that Debian's ImGui expects. Its font builder starts a stb_truetype pack and
// then packs rectangles into it with the system's stb_rect_pack. The engine's interface module
// compiles its own, exported stb_truetype without stb_rect_pack, whose pack context is a
// smaller stand-in; the program links that copy, and ImGui's rect packer then reads it as the
// real one and divides by zero. The link wraps ImGui's three pack calls (see CMakeLists.txt)
// and sends them here: a private stb_truetype built on the real stb_rect_pack.
//
// Nothing else calls these: the engine's modules use no packing of their own. Once the engine's
// copy is made static (STBTT_STATIC, as engine/backend/sdl/SdfFont.cpp does), this file and
// the wrap can go.
#include <stb/stb_rect_pack.h>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

extern "C" {

int __wrap_stbtt_PackBegin(stbtt_pack_context* spc, unsigned char* pixels, int width, int height, int stride,
                           int padding, void* allocContext) {
    return stbtt_PackBegin(spc, pixels, width, height, stride, padding, allocContext);
}

void __wrap_stbtt_PackEnd(stbtt_pack_context* spc) {
    stbtt_PackEnd(spc);
}

int __wrap_stbtt_PackFontRangesRenderIntoRects(stbtt_pack_context* spc, const stbtt_fontinfo* info,
                                               stbtt_pack_range* ranges, int numRanges, stbrp_rect* rects) {
    return stbtt_PackFontRangesRenderIntoRects(spc, info, ranges, numRanges, rects);
}

}  // extern "C"

namespace bt {
// Called by the panel, so that a static link takes this file in before ImGui's font builder.
void KeepImGuiStbPack() {}
}  // namespace bt
