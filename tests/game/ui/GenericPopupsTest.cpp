/*
 * Runs the game's own confirm and info popups on the real popup layer, from show through a tap or
 * dismissal to the end of the slide-out. The tests read the label texts, tap the buttons through
 * touch input and record what the callbacks report. An answer is delivered only once the popup is
 * hidden, so each test settles the popup before checking it. The last test follows the slide-in
 * itself through the root's alpha and the panel's position.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Label.h"
#include "game/ui/PopupGenericConfirm.h"
#include "game/ui/PopupGenericInfo.h"
#include "game/ui/PopupTemplates.h"
#include "tests/game/ui/PopupTestKit.h"

namespace popuptest {
namespace {

using korvo::PopupGenericConfirm;
using korvo::PopupGenericInfo;
using korvo::Popups;

// The base class is built first, so the popup statics are already reset and the world exists when
// the layer is created. The layer comes before AddTemplate, which adds PopupA to it.
class GenericPopupsTest : public PopupWorld {
protected:
    GenericPopupsTest() {
        korvo::CreatePopupLayer(world);
        // Urgent test popups live on the same layer.
        Popups::AddTemplate(korvo::PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f)));
    }
    // Finds an element by name under the popup's Panel, which is where the buttons to tap are.
    static eng::SceneObject& Part(korvo::BasePopup& popup, const std::string& name) {
        eng::Transform* t = popup.GetTransform().Find("Panel")->Find(name);
        EXPECT_NE(t, nullptr) << name;
        return t->Owner();
    }
    static std::string Text(const eng::Ref<eng::Label>& l) { return l ? l->Text() : "<none>"; }
};

TEST_F(GenericPopupsTest, TheConfirmPopupShowsItsTextsAndAnswersAfterItHasClosed) {
    enum class Close { TapYes, TapNo, Dismiss, MoreUrgentRequest };
    struct Case {
        Close close;
        const char* expected;
    };
    // Only the yes button answers "yes"; the no button, a dismissal and being pushed aside by
    // another popup all count as "no".
    for (const Case& c : {Case{Close::TapYes, "yes"}, Case{Close::TapNo, "no"}, Case{Close::Dismiss, "no"},
                          Case{Close::MoreUrgentRequest, "no"}}) {
        SCOPED_TRACE(int(c.close));
        // The callbacks hold this list by reference, so the popup has to be closed before the loop
        // body ends.
        std::vector<std::string> answers;
        PopupGenericConfirm* p = Popups::Get<PopupGenericConfirm>();
        ASSERT_NE(p, nullptr);
        p->show(
            "Quit?", "Your progress is kept.", "Quit", "Stay", [&] { answers.push_back("yes"); },
            [&] { answers.push_back("no"); });
        ASSERT_TRUE(SettleShown(*p));
        EXPECT_EQ(Text(p->titleField), "Quit?");
        EXPECT_EQ(Text(p->contentField), "Your progress is kept.");
        EXPECT_EQ(Text(p->yesButtonField), "Quit");
        EXPECT_EQ(Text(p->noButtonField), "Stay");
        switch (c.close) {
            case Close::TapYes:
                Tap(Part(*p, "Yes"));
                break;
            case Close::TapNo:
                Tap(Part(*p, "No"));
                break;
            case Close::Dismiss:
                p->dismiss();
                break;
            case Close::MoreUrgentRequest:
                // The higher priority makes the queue hide the confirm popup to show this one,
                // closing it without a tap or a dismiss call.
                Request<PopupA>(korvo::PopupPriority::HIGH, false, "urgent");
                break;
        }
        EXPECT_TRUE(answers.empty()) << "nothing before the slide-out has ended";
        ASSERT_TRUE(SettleHidden(*p));
        // Comparing the whole list also catches a second answer or both callbacks running.
        EXPECT_EQ(answers, (std::vector<std::string>{c.expected}));
        // The urgent popup may still be on screen with its request queued. Clearing the queue,
        // switching its object off and running some frames lets the next case start with nothing
        // shown.
        Popups::instance()->ClearAll();
        Popups::Get<PopupA>()->Owner().SetActive(false);
        Steps(15);
    }
}

TEST_F(GenericPopupsTest, TheInfoPopupEmptiesItsContentBeforeItsCallbackRuns) {
    PopupGenericInfo* p = Popups::Get<PopupGenericInfo>();
    // A starting value that differs from the empty text, so a callback that never runs fails the
    // check at the end.
    std::string contentAtCallback = "<not run>";
    p->show(
        "Oops", "No connection.", "OK", [&] { contentAtCallback = Text(p->contentField); }, true);
    ASSERT_TRUE(SettleShown(*p));
    EXPECT_EQ(Text(p->titleField), "Oops");
    EXPECT_EQ(Text(p->contentField), "No connection.");
    EXPECT_EQ(Text(p->okButtonField), "OK");
    Tap(Part(*p, "Ok"));
    ASSERT_TRUE(SettleHidden(*p));
    EXPECT_EQ(contentAtCallback, "");
}

TEST_F(GenericPopupsTest, ThePopupSlidesItsPanelUpFromBelowAndFadesIn) {
    PopupGenericInfo* p = Popups::Get<PopupGenericInfo>();
    p->show("Hello", "", "OK", {}, false);
    eng::UiRect* root = p->Owner().GetComponent<eng::UiRect>();
    eng::UiRect* panelRect = p->GetTransform().Find("Panel")->Owner().GetComponent<eng::UiRect>();
    // Read before any step: show itself must put the popup at the start of its slide, or it would
    // appear in full for a frame.
    EXPECT_FLOAT_EQ(root->Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(panelRect->AnchoredPosition().y, -korvo::PopupLook::SLIDE_DISTANCE);
    // A few frames in, only movement from the starting values is checked, so the test does not
    // depend on the slide's exact curve.
    Steps(5);
    EXPECT_GT(root->Alpha(), 0.0f);
    EXPECT_GT(panelRect->AnchoredPosition().y, -korvo::PopupLook::SLIDE_DISTANCE);
    ASSERT_TRUE(SettleShown(*p));
    EXPECT_FLOAT_EQ(root->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(panelRect->AnchoredPosition().y, 0.0f);
}

}  // namespace
}  // namespace popuptest
