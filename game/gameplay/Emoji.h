// Emoji: a bubble whose look is a face picture per value instead of a coloured ball with its
// number; the value label is hidden.
#pragma once

#include <array>

#include "engine/render/Texture.h"
#include "game/gameplay/Bubble.h"

class Emoji : public Bubble {
public:
    struct ImageTypePair {
        EBubbleType type = EBubbleType::B_1;  // not consulted: the entry's index is its value
        eng::TextureId face;
    };

    // Editor data: entry n is the face of value number n.
    std::array<ImageTypePair, kBubbleTypeCount> imageTypePairs{};

    void Setup(EBubbleType type) override;

protected:
    void CustomizeAppearence(EBubbleType type) override;
};
