/*
 * Checks a material's named float properties, colour and texture offset, and the gradient that
 * blends colour and alpha over time. Properties are reached by name or by a numeric id that
 * belongs to the name and not to one material. Renderers keep their own copy of the material they
 * are given, so changing one leaves the template and the others as they were.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace eng {
namespace {

TEST(Material, FloatPropertiesByNameAndById) {
    Material m("bubble");
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation", 0.5f), 0.5f);
    EXPECT_FALSE(m.HasFloat("_Saturation"));
    m.SetFloat("_Saturation", 0.8f);
    m.SetFloat("_Brightness", 1.2f);
    // The name is already there, so its value is replaced and no slot is used up; the count at the
    // end stays 2.
    m.SetFloat("_Saturation", 0.9f);
    int id = Material::PropertyId("_Saturation");
    EXPECT_EQ(id, Material::PropertyId("_Saturation"));
    EXPECT_NE(id, Material::PropertyId("_Brightness"));
    EXPECT_EQ(Material::PropertyName(id), "_Saturation");
    EXPECT_FLOAT_EQ(m.GetFloat(id), 0.9f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Brightness"), 1.2f);
    EXPECT_EQ(m.FloatCount(), 2);
}

TEST(Material, TooManyPropertiesAreDroppedWithAWarning) {
    LogCapture cap;
    Material m("crowded");
    // Two names more than fit. Those already stored keep their values, and each one dropped gives
    // a warning.
    for (int i = 0; i < Material::kMaxFloats + 2; ++i) m.SetFloat("_P" + std::to_string(i), float(i));
    EXPECT_EQ(m.FloatCount(), Material::kMaxFloats);
    EXPECT_EQ(cap.Count(LogLevel::Warning, "crowded"), 2);
    EXPECT_FLOAT_EQ(m.GetFloat("_P0"), 0.0f);
    // Holds only while kMaxFloats is 9 or less; with more room _P9 would be stored as 9.
    EXPECT_FLOAT_EQ(m.GetFloat("_P9", -1), -1.0f);
}

TEST(Material, EachRendererOwnsItsInstance) {
    World world;
    Material templ("bubble", Rgba(0.2f, 0.4f, 0.6f, 1));
    templ.SetFloat("_Saturation", 1.0f);
    templ.SetTextureOffset({0.25f, 0});
    auto& a = world.CreateObject("a").AddComponent<MeshRenderer>(MeshKind::Circle, Vec2{1, 1}, templ);
    // This renderer gets the material through SetMaterial and the other through its constructor,
    // so both ways must copy it.
    auto& b = world.CreateObject("b").AddComponent<MeshRenderer>(MeshKind::Circle);
    b.SetMaterial(templ);

    a.GetMaterial().SetColor(Rgba(1, 0, 0, 1));
    a.GetMaterial().SetFloat("_Saturation", 0.3f);
    a.GetMaterial().SetTextureOffset({-2, 0});

    EXPECT_EQ(b.GetMaterial().Color(), Rgba(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FLOAT_EQ(b.GetMaterial().GetFloat("_Saturation"), 1.0f);
    EXPECT_EQ(b.GetMaterial().TextureOffset(), (Vec2{0.25f, 0}));
    EXPECT_EQ(templ.Color(), Rgba(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FLOAT_EQ(a.GetMaterial().GetFloat("_Saturation"), 0.3f);
}

void ExpectColor(const Rgba& a, const Rgba& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.r, b.r, tol);
    EXPECT_NEAR(a.g, b.g, tol);
    EXPECT_NEAR(a.b, b.b, tol);
    EXPECT_NEAR(a.a, b.a, tol);
}

TEST(Gradient, BlendsBetweenKeysAndHoldsOutsideThem) {
    // The last two numbers are the times of the colour keys, while alpha runs from time 0 to 1. At
    // 0.75 the colour is half way from white to red, so green is 0.5, and alpha is 1 - 0.75 =
    // 0.25.
    Gradient g = Gradient::TwoColors(Rgba::White(), Rgba(1, 0, 0, 1), 1, 0, 0.5f, 1.0f);
    struct Case {
        float t;
        Rgba expected;
    } cases[] = {
        {0.0f, {1, 1, 1, 1}},     // before the first colour key: white
        {0.5f, {1, 1, 1, 0.5f}},  // white until half way, alpha already half down
        {0.75f, {1, 0.5f, 0.5f, 0.25f}},
        {1.0f, {1, 0, 0, 0}},
        {2.0f, {1, 0, 0, 0}},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectColor(g.Evaluate(c.t), c.expected);
    }
}

TEST(Gradient, DefaultIsOpaqueWhiteAndKeysAreSorted) {
    ExpectColor(Gradient().Evaluate(0.3f), Rgba::White());
    // Keys hold a value and then its time, and are given latest first, so time 0 must still yield
    // opaque white.
    Gradient g({{Rgba::Black(), 1}, {Rgba::White(), 0}}, {{0, 1}, {1, 0}});
    ExpectColor(g.Evaluate(0), Rgba(1, 1, 1, 1));
    ExpectColor(g.Evaluate(1), Rgba(0, 0, 0, 0));
    // Only r, g, b of a colour key count.
    Gradient h({{Rgba(0, 1, 0, 0.1f), 0}}, {});
    // With no alpha keys the result is opaque, and a single colour key holds at other times too.
    ExpectColor(h.Evaluate(0.5f), Rgba(0, 1, 0, 1));
}

}  // namespace
}  // namespace eng
