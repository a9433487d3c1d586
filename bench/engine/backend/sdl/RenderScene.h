// A level-sized scene for measuring the renderer: a spiral track, a chain of bubbles with
// their values printed on them, particle bursts, an aiming line, two shot trails and a
// screen-space HUD of panels and text.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TextureLibrary.h"
#include "engine/render/TrailRenderer.h"

namespace bench {

// One translucent panel and three texts, placed in pixels of the 1080 by 1920 screen that
// RenderScene::Build sets. Build registers this object with the world's DrawList as a draw source,
// and CollectDraws then adds its four items to the list it is handed.
class Hud final : public eng::DrawSource {
public:
    // The panel is added before the texts that lie on it. Colours with a fourth component set the
    // alpha, here 0.35.
    void CollectDraws(eng::DrawList& out) override {
        eng::DrawItem panel;
        panel.kind = eng::DrawKind::Quad;
        panel.space = eng::DrawSpace::Screen;
        panel.position = {540, 1820, 0};
        panel.size = {1000, 140};
        panel.color = {0, 0, 0, 0.35f};
        out.Add(panel);
        Text(out, score, {80, 1820}, 64, eng::TextAlign::Left);
        Text(out, "Level 3", {1000, 1820}, 64, eng::TextAlign::Right);
        Text(out, "Goal 64", {540, 1700}, 48, eng::TextAlign::Center);
    }
    std::string score = "Score 1400";

private:
    static void Text(eng::DrawList& out, std::string_view text, eng::Vec2 at, float size,
                     eng::TextAlign align) {
        eng::DrawItem t;
        t.kind = eng::DrawKind::Text;
        t.space = eng::DrawSpace::Screen;
        t.align = align;
        t.position = eng::Vec3(at, 0);
        // Only the second component carries the text size; the width stays 0.
        t.size = {0, size};
        eng::DrawItem& added = out.Add(t);
        // The text is set on the item Add returned, which is the one in the list; setting it on
        // the local t would leave the listed item without text.
        out.SetText(added, text);
    }
};

// Build fills a world, then Animate moves the two shots before each step. The world owns the
// objects and this struct keeps plain pointers to them, so the world must outlive it: declare the
// world first. The HUD is registered by its address, so a built scene must stay where it is.
struct RenderScene {
    std::vector<eng::ParticleSystem*> bursts;
    eng::SceneObject* shots[2] = {};
    Hud hud;
    eng::World* world = nullptr;

    // Takes the HUD off the draw list, which would otherwise keep a pointer to a dead object. When
    // Build never ran, world is null and there is nothing to remove.
    ~RenderScene() {
        if (world) world->System<eng::DrawList>().RemoveSource(&hud);
    }

    // Call once, and before Animate, which uses the shots made here. A second call would add a
    // second set of objects and register the HUD again. With balls at 0 the bubble loop is
    // skipped, so its division by balls never happens.
    void Build(eng::World& w, int balls) {
        using namespace eng;
        world = &w;
        Camera::SetScreenSize(w, 1080, 1920);
        w.System<SceneLighting>().SetAmbientColor(Rgba::Black());
        auto& lib = w.System<TextureLibrary>();
        SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag(Camera::kMainCameraTag);
        cam.GetTransform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>().SetBackgroundColor(Rgba::FromBytes(38, 28, 64));

        // Maps t from 0 (centre) to 1 (outer end) onto the track. The radius grows from 1.2 to 4.8
        // over 2.1 turns, with y stretched by 1.45 and raised by 0.8. For example, t = 0 gives
        // (1.2, 0.8) and t = 1 about (3.9, 4.9).
        auto spiral = [](float t) {
            float r = 1.2f + 3.6f * t;
            float a = t * 4.2f * 3.14159f;
            return Vec3{r * std::cos(a), 0.8f + r * std::sin(a) * 1.45f, 0};
        };
        std::vector<Vec3> track;
        // 241 points for 240 pieces, from the outer end (i = 0, t = 1) in to the centre (i = 240,
        // t = 0).
        for (int i = 0; i <= 240; ++i) track.push_back(spiral(1.0f - float(i) / 240));
        SceneObject& trackObj = w.CreateObject("track");
        auto& strip = trackObj.AddComponent<MeshRenderer>(MeshKind::TrackStrip, Vec2{1, 1});
        strip.SetStripPoints(track);
        strip.SetStripWidth(0.62f);
        strip.GetMaterial().SetMainTexture(lib.Get(Textures::kTrack));
        strip.GetMaterial().SetColor(Rgba::FromBytes(90, 70, 140));
        // The sorting orders set in this scene are -10 for the track, 1 for values, 2 for shot
        // balls, 3 for the aiming line and 5 for particles.
        strip.SetSortingOrder(-10);

        static const Rgba kColors[] = {{1.00f, 0.82f, 0.23f}, {1.00f, 0.62f, 0.11f}, {1.00f, 0.37f, 0.36f},
                                       {0.97f, 0.24f, 0.58f}, {0.71f, 0.30f, 0.94f}, {0.42f, 0.36f, 0.91f},
                                       {0.18f, 0.53f, 1.00f}, {0.00f, 0.76f, 0.82f}, {0.12f, 0.84f, 0.55f},
                                       {0.55f, 0.82f, 0.18f}, {0.91f, 0.36f, 0.02f}, {0.98f, 0.78f, 0.10f}};
        for (int i = 0; i < balls; ++i) {
            // A fixed mix of the twelve kinds, the same on every run: i = 0 to 4 gives 0, 7, 2,
            // 10, 5. v picks both the colour and the printed value, so the modulus must match the
            // length of kColors.
            int v = (i * 7 + i / 3) % 12;
            // Keeps the chain a little inside both track ends: with 200 balls, t runs from 0.02 to
            // about 0.975.
            Vec3 p = spiral(0.02f + 0.96f * float(i) / float(balls));
            SceneObject& b = w.CreateObject("bubble");
            b.SetTag("Bubble");
            b.GetTransform().SetPosition(p);
            auto& r = b.AddComponent<MeshRenderer>(MeshKind::Circle, Vec2{0.56f, 0.56f});
            r.GetMaterial().SetColor(kColors[v]);
            r.GetMaterial().SetFloat("_Saturation", 1.0f);
            r.GetMaterial().SetFloat("_Brightness", v == 11 ? 1.15f : 1.0f);
            // Kind 6, the 128 bubble, takes the rainbow texture. White has to be set after the
            // kind's colour above, since it replaces it.
            if (v == 6) {
                r.GetMaterial().SetMainTexture(lib.Get(Textures::kRainbow));
                r.GetMaterial().SetColor(Rgba::White());
            }
            // The value is a child of its bubble, so it is placed relative to it and moves with
            // it.
            SceneObject& label = w.CreateObject("value", &b.GetTransform());
            // Values run from 2 (v = 0) to 4096 (v = 11). From v = 9, which is 1024, they have
            // four digits and get the smaller size.
            auto& t = label.AddComponent<TextLabel>(std::to_string(1 << (v + 1)), v >= 9 ? 0.2f : 0.26f);
            t.SetSortingOrder(1);
        }

        for (int i = 0; i < 4; ++i) {
            SceneObject& fx = w.CreateObject("burst");
            fx.GetTransform().SetPosition({-3.0f + 2.0f * float(i), -4.5f + float(i % 2), 0});
            ParticleSettings s;
            s.startSpeed = FloatRange(0.5f, 2.5f);
            s.startSize = FloatRange(0.1f, 0.35f);
            // A lifetime of 100 is 6000 steps of 1/60, so the particle load stays level through a
            // long measurement instead of fading out.
            s.startLifetime = FloatRange(100);
            s.maxParticles = 60;
            s.shapeRadius = 0.3f;
            s.drag = 0.9f;
            auto& ps = fx.AddComponent<ParticleSystem>(s);
            ps.GetMaterial().SetColor(kColors[(i * 3) % 12]);
            // Bursts 1 and 3 get the particle texture and the others keep their default, so the
            // renderer meets both.
            if (i % 2) ps.GetMaterial().SetMainTexture(lib.Get(Textures::kParticle));
            ps.SetSortingOrder(5);
            // 50 stays under the cap of 60 set above.
            ps.Emit(50);
            bursts.push_back(&ps);
        }

        SceneObject& aim = w.CreateObject("aim");
        auto& line = aim.AddComponent<LineRenderer>();
        line.SetPositionCount(3);
        line.SetPosition(0, {0, -8.2f, 0});
        line.SetPosition(1, {5.4f, -2.0f, 0});
        line.SetPosition(2, {2.2f, 3.0f, 0});
        line.SetWidth(0.22f);
        line.SetStartColor(Rgba(1, 1, 1, 0.95f));
        line.SetEndColor(Rgba(1, 1, 1, 0.2f));
        line.GetMaterial().SetMainTexture(lib.Get(Textures::kDots));
        line.GetMaterial().SetTextureTiling({2.5f, 1});
        line.SetSortingOrder(3);

        for (int i = 0; i < 2; ++i) {
            SceneObject& shot = w.CreateObject("shot");
            shot.GetTransform().SetPosition({-1.5f + 3.0f * float(i), -8, 0});
            auto& trail = shot.AddComponent<TrailRenderer>();
            trail.SetTime(0.4f);
            trail.SetWidth(0.4f);
            Rgba trailColor = kColors[i * 5];
            trailColor.a = 0.75f;
            trail.GetMaterial().SetColor(trailColor);
            // The ball sits on the same object as the trail, so one position change in Animate
            // moves both.
            auto& ball = shot.AddComponent<MeshRenderer>(MeshKind::Circle, Vec2{0.56f, 0.56f});
            ball.GetMaterial().SetColor(kColors[i * 5]);
            ball.SetSortingOrder(2);
            shots[i] = &shot;
        }
        w.System<DrawList>().AddSource(&hud);
    }

    // Moves what moves in a frame of play, so trails keep points and the rainbow scrolls.
    void Animate(int frame) {
        // Each shot repeats a 40-frame flight that depends only on the frame number, which must
        // not be negative. At frame 20, t is 0.5 and the shots are at (-0.5, -3) and (0.5, -3); at
        // frame 40 both are back at y = -8.
        for (int i = 0; i < 2; ++i) {
            float t = float(frame % 40) / 40.0f;
            shots[i]->GetTransform().SetPosition(
                {-1.5f + 3.0f * float(i) + t * (i ? -2.0f : 2.0f), -8 + 10 * t, 0});
        }
    }
};

}  // namespace bench
