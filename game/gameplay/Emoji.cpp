// Emoji: the bubble's setup without a label, and the face picture as the look.
#include "game/gameplay/Emoji.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"

void Emoji::Setup(EBubbleType type) {
    Bubble::Setup(type);
    if (eng::TextLabel* label = Label()) label->Owner().SetActive(false);
}

void Emoji::CustomizeAppearence(EBubbleType type) {
    int n = ToNumber(type);
    if (n < 0 || n >= kBubbleTypeCount) {
        eng::Log::Error("No face for bubble value number " + std::to_string(n));
        return;
    }
    if (eng::MeshRenderer* r = Renderer()) r->GetMaterial().SetMainTexture(imageTypePairs[size_t(n)].face);
}
