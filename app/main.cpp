// bubbletrack: the game and its command-line modes.
// Every run ends by printing one JSON summary line on standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/backend/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace {

// Forwards platform events to the world's systems; none are installed yet.
struct EventRouter final : eng::PlatformEvents {
    eng::World& world;
    explicit EventRouter(eng::World& w) : world(w) {}
    void FingerDown(int, eng::Vec2) override {}
    void FingerMove(int, eng::Vec2) override {}
    void FingerUp(int, eng::Vec2) override {}
    void FocusChanged(bool focused) override { world.SendApplicationPause(!focused); }
    void Resized(int, int) override {}
};

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = bt::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "bubbletrack: %s\n%s", error.c_str(), bt::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(bt::UsageText(), stdout);
        return 0;
    }
    if (!options->logFile.empty()) eng::Log::OpenFile(options->logFile);
    eng::Random::Seed(options->seed.value_or(1));

    if (!options->headless) eng::Log::Info("The desktop front end is not built yet; running headless");
    uint64_t frames = options->frames ? options->frames : 600;

    eng::World world;
    eng::HeadlessPlatform platform(options->screenWidth, options->screenHeight);
    platform.SetFrameLimit(frames);
    EventRouter router(world);
    while (platform.PollEvents(router)) {
        world.Step(platform.FrameSeconds());
        platform.Present(world);
    }
    std::printf("{\"level\":0,\"result\":\"running\",\"score\":0,\"frames\":%llu,\"shots\":0,\"merges\":0,\"chain\":0}\n",
                static_cast<unsigned long long>(world.Clock().frameCount));
    return 0;
}
