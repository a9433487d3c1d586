// A world with a popup canvas, popup classes that record what they were asked to show, and
// helpers to tap interface elements through the touch input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/BasePopup.h"
#include "game/ui/Popups.h"
#include "game/ui/UIButton.h"

namespace popuptest {

inline constexpr float kFrame = 1.0f / 60;

struct Payload : korvo::BasePopup::BasePayload {
    std::string text;
};

class TestPopup : public korvo::BasePopup {
public:
    std::vector<std::string> displayed;

protected:
    bool OnDisplay(const korvo::PopupTask& task) override {
        auto* p = dynamic_cast<const Payload*>(task.Payload.get());
        displayed.push_back(p ? p->text : "?");
        return true;
    }
};
class PopupA : public TestPopup {};
class PopupB : public TestPopup {};
class PopupC : public TestPopup {};

// A popup object with IN and OUT states of `seconds` (fading its own alpha), on unscaled time;
// no animator at all when `seconds` is negative.
template <class T>
eng::ObjectTemplate Template(float seconds) {
    return {"Test", [seconds](eng::SceneObject& root) {
                root.AddComponent<eng::UiRect>().Stretch();
                root.AddComponent<T>();
                if (seconds < 0) return;
                auto& anim = root.AddComponent<eng::Animator>();
                eng::AnimationClip in(korvo::BasePopup::IN_STATE, seconds);
                in.Key("", eng::AnimProperty::Alpha, 0, {0, 0, 0})
                    .Key("", eng::AnimProperty::Alpha, seconds, {1, 0, 0});
                eng::AnimationClip out(korvo::BasePopup::OUT_STATE, seconds);
                out.Key("", eng::AnimProperty::Alpha, 0, {1, 0, 0})
                    .Key("", eng::AnimProperty::Alpha, seconds, {0, 0, 0});
                anim.AddState(korvo::BasePopup::IN_STATE, std::move(in));
                anim.AddState(korvo::BasePopup::OUT_STATE, std::move(out));
                anim.SetUnscaledTime(true);
            }};
}

class PopupWorld : public ::testing::Test {
protected:
    PopupWorld() {
        korvo::Popups::ResetStatics();
        korvo::UIButton::ResetTouch();
        korvo::UIButton::resetLastTouch();
    }
    ~PopupWorld() override { korvo::Popups::ResetStatics(); }

    // A canvas with a Popups object under it.
    korvo::Popups& MakeHost(std::vector<korvo::PopupTemplate> templates,
                            const std::string& canvasName = "Canvas") {
        eng::SceneObject& canvas = world.CreateObject(canvasName);
        canvas.AddComponent<eng::UiScaler>();
        canvas.AddComponent<eng::Canvas>();
        eng::SceneObject& host = world.CreateObject("Popups", &canvas.GetTransform());
        host.AddComponent<eng::UiRect>().Stretch();
        return host.AddComponent<korvo::Popups>(std::move(templates));
    }
    // Popups of classes A, B and C with slides of 0.1 s.
    korvo::Popups& MakeStandardHost(float seconds = 0.1f) {
        return MakeHost({korvo::PopupTemplate::Of<PopupA>(Template<PopupA>(seconds)),
                         korvo::PopupTemplate::Of<PopupB>(Template<PopupB>(seconds)),
                         korvo::PopupTemplate::Of<PopupC>(Template<PopupC>(seconds))});
    }

    // Asks for the popup of class T; its completion writes "closed <text>" to `events`.
    template <class T>
    T* Request(korvo::PopupPriority priority, bool autoDismiss, const std::string& text) {
        T* p = korvo::Popups::Get<T>();
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        auto payload = std::make_shared<Payload>();
        payload->text = text;
        payload->OnComplete = [this, text] { events.push_back("closed " + text); };
        p->AddToQueue(priority, autoDismiss, payload);
        return p;
    }

    void Steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    // Steps until `done` holds; false if it did not within `limit` frames.
    bool StepUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world.Step(kFrame);
        }
        return done();
    }
    bool SettleShown(korvo::BasePopup& p) {
        return StepUntil([&] { return p.IsVisible() && !p.animating(); });
    }
    bool SettleHidden(korvo::BasePopup& p) {
        return StepUntil([&] { return !p.IsVisible(); });
    }

    // The screen point at the centre of an element, after laying the interface out.
    eng::Vec2 CentreOf(eng::SceneObject& obj) {
        world.System<eng::UiSystem>().Layout();
        return obj.GetComponent<eng::UiRect>()->ScreenBounds().Center();
    }
    // Down on the element, one frame, up at the same place, one frame.
    void Tap(eng::SceneObject& obj, int finger = 0) {
        eng::Vec2 at = CentreOf(obj);
        input.PushDown(finger, at);
        world.Step(kFrame);
        input.PushUp(finger, at);
        world.Step(kFrame);
    }

    std::vector<std::string> InfoLines() const {
        std::vector<std::string> out;
        for (const eng::LogLine& l : log.Lines())
            if (l.level == eng::LogLevel::Info) out.push_back(l.message);
        return out;
    }

    eng::LogCapture log;
    eng::World world;
    eng::TouchInput& input = world.System<eng::TouchInput>();
    std::vector<std::string> events;
};

}  // namespace popuptest
