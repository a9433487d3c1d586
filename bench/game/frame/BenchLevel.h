// A level of about a hundred bubbles for measuring whole frames: a serpentine track of
// horizontal passes that fills a portrait screen, a chain with no equal neighbours on it,
// written to a temporary folder and played through the game's own scene builder. The level's
// first panel is dismissed and a finger held on the play field, so the aiming line shows and
// no shot is fired: every measured frame is the chain rolling under the player's aim.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/GameEventsManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/gameplay/BubbleQueue.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/LoadingScene.h"

namespace bench {

// `passes` horizontal passes from the top down, 8.4 units long and `gap` apart, joined by
// half turns; it starts off the screen's left edge.
inline std::string SerpentineTrackJson(int passes, float gap = 1.3f) {
    std::string s = "{\"bezier\": [";
    auto point = [&s](float x, float y, bool first = false) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s[%.3f, %.3f]", first ? "" : ", ", double(x), double(y));
        s += buf;
    };
    const float top = 6.8f, right = 4.2f, left = -4.2f, r = gap * 0.5f;
    float y = top;
    point(-6.5f, y, true);
    float x = -6.5f;
    for (int i = 0; i < passes; ++i) {
        const float to = i % 2 == 0 ? right : left;
        point(x + (to - x) / 3, y);
        point(x + 2 * (to - x) / 3, y);
        point(to, y);
        x = to;
        if (i + 1 == passes) break;
        // A half turn: one cubic with its controls 4/3 of the radius out.
        const float out = i % 2 == 0 ? 4.0f / 3 * r : -4.0f / 3 * r;
        point(x + out, y);
        point(x + out, y - gap);
        y -= gap;
        point(x, y);
    }
    return s + "]}";
}

// `bubbles` values from 2 to 64 in turn, so no two neighbours are equal.
inline std::string ChainLevelJson(int bubbles, const std::string& track) {
    static const char* const kValues[] = {"B_2", "B_4", "B_8", "B_16", "B_32", "B_64"};
    std::string q;
    for (int i = 0; i < bubbles; ++i) q += std::string(i ? ", \"" : "\"") + kValues[i % 6] + "\"";
    return "{\"goalValue\": \"B_2048\", \"track\": \"" + track + "\", \"startingQueue\": [" + q + "]}";
}
// The same values as the file's, for any length.
inline std::vector<EBubbleType> ChainValues(int bubbles) {
    static const EBubbleType kValues[] = {EBubbleType::B_2,  EBubbleType::B_4,  EBubbleType::B_8,
                                          EBubbleType::B_16, EBubbleType::B_32, EBubbleType::B_64};
    std::vector<EBubbleType> values;
    for (int i = 0; i < bubbles; ++i) values.push_back(kValues[i % 6]);
    return values;
}

class BenchLevel {
public:
    // A level of `bubbles` on a serpentine of `passes`, with the screen of `width` x `height`.
    BenchLevel(int bubbles, int passes, int width, int height) {
        namespace fs = std::filesystem;
        _dir = fs::temp_directory_path() / ("bt-bench-level-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(bubbles) + "-" + std::to_string(passes));
        fs::create_directories(_dir);
        std::ofstream(_dir / "serpentine.json") << SerpentineTrackJson(passes);
        std::ofstream(_dir / "chain.json")
            << ChainLevelJson(std::min(bubbles, int(BubbleQueue::MAX_CHAIN_LENGTH)), "serpentine");
        GameEventsManager::SetOutputFile({});
        world = std::make_unique<eng::World>();
        eng::Camera::SetScreenSize(*world, width, height);
        _width = float(width);
        _height = float(height);
        auto content = scenes::LoadGameContent(content::ContentDir());
        // The level loader refuses chains past its cap: the file holds at most that many, and a
        // longer chain goes to the game's level builder as the loaded level plus the rest.
        std::string error;
        auto level = content::LoadLevel(_dir / "chain.json", error);
        _ok = level.has_value();
        if (!_ok) return;
        level->startingQueue = ChainValues(bubbles);
        auto& scenes = world->System<eng::SceneManager>();
        _ok = scenes.SetBuildList({"Loading", "chain"});
        if (!_ok) return;
        StaticSceneLoader::isLevelPlayable = {};
        scenes.SetBuilder([content, level = *level, dir = _dir](eng::World& w, int index) {
            if (index == 0) return scenes::BuildLoadingScene(w, *content);
            scenes::BuildLevelScene(w, *content, level, dir);
        });
        scenes::CreateSurvivors(*world, *content);
        StaticSceneLoader::initialised = true;
        _ok = world->System<eng::SceneManager>().LoadScene(1);
    }
    ~BenchLevel() {
        world.reset();
        StaticSceneLoader::ResetAll();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    bool Ok() const { return _ok; }

    // Steps the frames that bring the level into play: loaded, panel tapped away, and unless
    // `aim` is false a finger down over the middle of the track. `frame` is called after each step.
    template <class Frame>
    void Start(Frame&& frame, bool aim = true) {
        auto& touch = world->System<eng::TouchInput>();
        for (int i = 0; i < 150; ++i) {
            if (i == 30) touch.PushDown(0, {_width * 0.5f, _height * 0.5f});
            if (i == 32) touch.PushUp(0, {_width * 0.5f, _height * 0.5f});
            if (i == 120 && aim) touch.PushDown(0, Aim(0));
            world->Step(1.0f / 60);
            frame();
        }
    }
    // One frame of play with the aim swinging slowly.
    void StepAiming(uint64_t n) {
        world->System<eng::TouchInput>().PushMove(0, Aim(n));
        world->Step(1.0f / 60);
    }
    // One frame of the chain rolling, nobody touching.
    void StepRolling() { world->Step(1.0f / 60); }

    std::unique_ptr<eng::World> world;

private:
    eng::Vec2 Aim(uint64_t n) const {
        const float t = float(n % 240) / 240.0f;
        return {_width * (0.2f + 0.6f * (t < 0.5f ? 2 * t : 2 - 2 * t)), _height * 0.45f};
    }

    std::filesystem::path _dir;
    float _width = 0, _height = 0;
    bool _ok = false;
};

}  // namespace bench
