// The look of a renderer: a colour, named float properties for the shader ("_Saturation",
// "_Brightness"), a main texture with its offset and tiling. A material is a plain value:
// a renderer owns its own copy, so changing one bubble's colour never changes another's.
//
// Property names are interned once into small integer ids (PropertyId); a material keeps at
// most kMaxFloats of them in a fixed array, so copying and setting never allocate.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/render/Texture.h"

namespace eng {

class Material {
public:
    static constexpr int kMaxFloats = 8;

    Material() = default;
    explicit Material(std::string name, const Rgba& color = Rgba::White(), TextureId texture = {});

    // The id of a property name, the same for the whole program run.
    static int PropertyId(std::string_view name);
    static const std::string& PropertyName(int id);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    Rgba Color() const { return _color; }
    void SetColor(const Rgba& c) { _color = c; }

    void SetFloat(int propertyId, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyId(name), value); }
    float GetFloat(int propertyId, float defaultValue = 0) const;
    float GetFloat(std::string_view name, float defaultValue = 0) const {
        return GetFloat(PropertyId(name), defaultValue);
    }
    bool HasFloat(int propertyId) const;
    bool HasFloat(std::string_view name) const { return HasFloat(PropertyId(name)); }
    int FloatCount() const { return _floatCount; }

    TextureId MainTexture() const { return _texture; }
    void SetMainTexture(TextureId texture) { _texture = texture; }
    // In texture widths; the texture coordinate is uv × tiling + offset.
    Vec2 TextureOffset() const { return _offset; }
    void SetTextureOffset(Vec2 offset) { _offset = offset; }
    Vec2 TextureTiling() const { return _tiling; }
    void SetTextureTiling(Vec2 tiling) { _tiling = tiling; }

private:
    struct FloatProperty {
        int id = -1;
        float value = 0;
    };

    std::string _name;
    Rgba _color = Rgba::White();
    TextureId _texture;
    Vec2 _offset{0, 0};
    Vec2 _tiling{1, 1};
    std::array<FloatProperty, kMaxFloats> _floats{};
    int _floatCount = 0;
};

}  // namespace eng
