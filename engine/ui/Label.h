// Interface text: a string in the game's TrueType font, its em size in canvas units, a
// colour, one of nine alignments in its rectangle, optional wrapping at the rectangle's
// width, and an optional outline and drop shadow. Each glyph becomes one textured
// rectangle of the font atlas in the draw list (the shadow's first, then the text's). An
// outlined label takes its glyphs from the atlas with distance fields and its rectangles
// carry the outline, which the renderer draws around the ink in the same pass.
//
// The layout is kept until something that shapes it changes (text, size, style, the
// rectangle's width, the atlas bucket, the atlas's growth), so a steady label allocates
// nothing. Labels do not stop pointers unless made raycast targets.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/UiGraphic.h"

namespace eng {

class Label : public UiGraphic {
public:
    Label() : UiGraphic(false) {}
    explicit Label(std::string text, float size = 36)
        : UiGraphic(false), _text(std::move(text)), _size(size) {}

    const std::string& Text() const { return _text; }
    void SetText(std::string_view text);
    FontStyle Style() const { return _style; }
    void SetStyle(FontStyle style);
    float Size() const { return _size; }
    // Sizes that are not positive numbers are ignored.
    void SetSize(float size);
    UiAlign Alignment() const { return _align; }
    void SetAlignment(UiAlign align);
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);
    // A single line wider than the rectangle is drawn smaller until it fits (never larger
    // than its size); for values whose length varies, such as "8" and "2048".
    bool ShrinkToFit() const { return _shrinkToFit; }
    void SetShrinkToFit(bool shrink);
    // The size the text is drawn at: its size, or less when shrunk to fit.
    float DrawnSize();

    // Width 0 or a clear colour turns the outline off. It reaches `width` canvas units out
    // from the ink and looks as copies of the text in its colour, offset by `width` all
    // round and laid over each other, would: darkest next to the ink.
    void SetOutline(const Rgba& color, float width);
    bool Outlined() const { return _outlineWidth > 0 && _outlineColor.a > 0; }
    Rgba OutlineColor() const { return _outlineColor; }
    float OutlineWidth() const { return _outlineWidth; }
    // A clear colour turns the shadow off.
    void SetShadow(const Rgba& color, Vec2 offset);
    Rgba ShadowColor() const { return _shadowColor; }
    Vec2 ShadowOffset() const { return _shadowOffset; }

    Font& GetFont() const { return Font::Get(_style); }
    // The text's size when laid out (wrapped at the rectangle's width when wrapping).
    Vec2 PreferredSize() const;

    // The current layout: glyph rectangles about the block's top left, where the block's top
    // left sits in the label's local rectangle, and the block.
    std::span<const GlyphQuad> Glyphs();
    Vec2 BlockOrigin();
    const TextBlock& Block();

    void PrepareDraw() override;
    void CollectDraws(const UiDrawContext& ctx) override;

private:
    void Refresh();

    std::string _text;
    FontStyle _style = FontStyle::Regular;
    float _size = 36;
    UiAlign _align = UiAlign::Center;
    bool _wrap = false;
    bool _shrinkToFit = false;
    float _lineSpacing = 1;
    Rgba _outlineColor = Rgba::Black();
    float _outlineWidth = 0;
    Rgba _shadowColor = Rgba::Clear();
    Vec2 _shadowOffset{2, -2};

    // Layout cache and what it was made for.
    std::vector<GlyphQuad> _quads;
    TextBlock _block;
    Vec2 _origin;
    bool _dirty = true;
    float _drawnSize = 36;
    float _laidWidth = -1;
    int _laidBucket = 0;
    uint32_t _laidGeneration = 0;
};

}  // namespace eng
