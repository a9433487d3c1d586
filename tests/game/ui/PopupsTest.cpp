/*
 * Drives the popup queue through its life: requests enter by urgency, the head is shown, and
 * closing it brings up the next. A request changes the queue at once, but a popup slides in and
 * out over several frames, so the tests compare the queue text first and then step the world until
 * the slide has settled. Three records carry the checks: the queue text, the `events` list that
 * completions write to, and the `displayed` list on a popup object. The queue outlives its host,
 * which is why some tests replace the host or unload the scene with requests still waiting.
 */
#include <gtest/gtest.h>

#include "tests/game/ui/PopupTestKit.h"

namespace popuptest {
namespace {

using korvo::PopupPriority;
using korvo::Popups;
using korvo::PopupTemplate;

// The queue text and the log lines print the class name with its namespace, so these strings have
// to follow any renaming of the popup classes.
const std::string A = "popuptest::PopupA", B = "popuptest::PopupB", C = "popuptest::PopupC";

class PopupsTest : public PopupWorld {
protected:
    // Keeps just the queue's own lines, in the order they were logged, so that a test can compare
    // the sequence without being disturbed by other information output.
    std::vector<std::string> QueueLines() const {
        std::vector<std::string> out;
        for (const std::string& l : InfoLines())
            if (l.find("Popup list") != std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(PopupsTest, AnEmptyQueueShowsARequestAtOnceWithoutALogLine) {
    Popups& host = MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    EXPECT_TRUE(a->IsVisible());
    // The slide starts inside the request itself; no step has run yet.
    EXPECT_TRUE(a->animating());
    EXPECT_EQ(a->displayed, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(QueueLines().empty());
    EXPECT_TRUE(host.IsPopupTypeShown(korvo::ClassId::Of<PopupA>()));
    EXPECT_TRUE(host.isThereAnyPopupAnymating());
    ASSERT_TRUE(SettleShown(*a));
    // The two questions part here: the animation ends with the slide, while "shown" stays true for
    // as long as a request heads the queue.
    EXPECT_FALSE(host.isThereAnyPopupAnymating());
    EXPECT_TRUE(host.isThereAnyPopupShown());
}

TEST_F(PopupsTest, ALessOrEquallyUrgentRequestWaitsBehindEqualAndHigherOnes) {
    MakeStandardHost();
    Request<PopupA>(PopupPriority::NORMAL, false, "a");
    Request<PopupC>(PopupPriority::LOW, false, "c");
    Request<PopupB>(PopupPriority::NORMAL, false, "b");
    // The list in a line is the queue before the newcomer enters. B's line therefore reads A,C,
    // although B then goes between them: behind A, which has the same priority, and ahead of C,
    // which has a lower one.
    EXPECT_EQ(QueueLines(), (std::vector<std::string>{
                                C + " not shown immediately. Popup list: " + A,
                                B + " not shown immediately. Popup list: " + A + "," + C,
                            }));
    EXPECT_EQ(Popups::QueueText(), A + "," + B + "," + C);
    EXPECT_FALSE(Popups::Get<PopupB>()->IsVisible());
    EXPECT_FALSE(Popups::Get<PopupC>()->IsVisible());
}

TEST_F(PopupsTest, AMoreUrgentRequestAutoDismissesTheHeadWhichRunsItsOwnCompletion) {
    MakeStandardHost();
    // The `true` lets a more urgent request dismiss this popup for good. With `false`, as in the
    // next test, the popup is hidden and keeps its place in the queue.
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, true, "a");
    ASSERT_TRUE(SettleShown(*a));
    PopupB* b = Request<PopupB>(PopupPriority::HIGH, false, "b");
    // Both lines list A alone: the dismissal is logged before A leaves the queue and before B
    // enters it.
    EXPECT_EQ(QueueLines(), (std::vector<std::string>{
                                B + " not shown immediately. Popup list: " + A,
                                A + " auto-dismissed. Popup list: " + A,
                            }));
    EXPECT_EQ(Popups::QueueText(), B);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(a->animating()) << "a slides out";
    // A has already left the queue, but its completion waits for the end of the slide.
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
    EXPECT_EQ(Popups::QueueText(), B) << "the auto-dismissed close does not advance the queue";
    EXPECT_TRUE(b->IsVisible());
}

TEST_F(PopupsTest, AMoreUrgentRequestHidesTheHeadSilentlyAndItComesBackAfterwards) {
    MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    ASSERT_TRUE(SettleShown(*a));
    PopupB* b = Request<PopupB>(PopupPriority::HIGH, false, "b");
    // The displaced request stays queued behind the urgent one, which is what lets it return
    // later.
    EXPECT_EQ(Popups::QueueText(), B + "," + A);
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_TRUE(events.empty()) << "a silent hide runs no completion";
    ASSERT_TRUE(SettleShown(*b));

    b->hide();
    ASSERT_TRUE(SettleHidden(*b));
    EXPECT_EQ(events, (std::vector<std::string>{"closed b"}));
    EXPECT_EQ(Popups::QueueText(), A);
    EXPECT_TRUE(a->IsVisible());
    // Coming back displays the stored request a second time on the same object, hence two equal
    // entries.
    EXPECT_EQ(a->displayed, (std::vector<std::string>{"a", "a"}));
    ASSERT_TRUE(SettleShown(*a));
    a->hide();
    ASSERT_TRUE(SettleHidden(*a));
    // The completion was held back by the silent hide, not used up, so the real close still runs
    // it exactly once.
    EXPECT_EQ(events, (std::vector<std::string>{"closed b", "closed a"})) << "restored from the task";
    EXPECT_FALSE(Popups::instance()->isThereAnyPopupShown());
}

TEST_F(PopupsTest, TwoRequestsForOneClassShowTheSameObjectAgain) {
    MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "first");
    // The class has one popup object, so this second request waits even though its popup is
    // already on screen for the first.
    Request<PopupA>(PopupPriority::NORMAL, false, "second");
    ASSERT_TRUE(SettleShown(*a));
    a->hide();
    // The object goes from closing "first" straight to showing "second", so the wait looks for the
    // second display instead of for a settled hidden state.
    ASSERT_TRUE(StepUntil([&] { return a->displayed.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"closed first"}));
    EXPECT_EQ(a->displayed.back(), "second");
    EXPECT_TRUE(a->IsVisible());
    ASSERT_TRUE(SettleShown(*a));
    a->hide();
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed first", "closed second"}));
}

TEST_F(PopupsTest, ClearAllLeavesTheVisiblePopupAndItsCloseShowsNothing) {
    Popups& host = MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    PopupB* b = Request<PopupB>(PopupPriority::LOW, false, "b");
    host.ClearAll();
    // "Shown" follows the queue, not the screen: it is false here while A can still be seen.
    EXPECT_FALSE(host.isThereAnyPopupShown());
    EXPECT_EQ(host.GetCurrentTask(), nullptr);
    EXPECT_TRUE(a->IsVisible());
    a->hide();
    ASSERT_TRUE(SettleHidden(*a));
    // Dropping the request does not take the completion away from the popup that is already open.
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
    EXPECT_FALSE(b->IsVisible());
}

TEST_F(PopupsTest, ClearingAClassHidesItsVisibleRequestsAndShowsTheNextHead) {
    Popups& host = MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::HIGH, false, "a");
    PopupB* b = Request<PopupB>(PopupPriority::NORMAL, false, "b");
    // A is the visible head, so it is hidden without its completion and B moves up within the same
    // call.
    host.ClearAllPopupsOfType<PopupA>();
    EXPECT_EQ(Popups::QueueText(), B);
    EXPECT_TRUE(b->IsVisible());
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_TRUE(events.empty());
    // A request of the class whose popup is not visible stays.
    host.ClearAllPopupsOfType<PopupC>();
    Request<PopupC>(PopupPriority::LOW, false, "c");
    host.ClearAllPopupsOfType<PopupC>();
    // Neither call for PopupC changed the queue: the first found no request of the class, the
    // second found one that was waiting unseen behind B.
    EXPECT_EQ(Popups::QueueText(), B + "," + C);
}

TEST_F(PopupsTest, RemoveMeFromTopOnlyRemovesItsOwnHead) {
    Popups& host = MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    Request<PopupB>(PopupPriority::LOW, false, "b");
    // B is queued but is not the head, so the call must leave both entries alone.
    host.RemoveMeFromTop(*Popups::Get<PopupB>());
    EXPECT_EQ(Popups::QueueText(), A + "," + B);
    host.RemoveMeFromTop(*a);
    EXPECT_EQ(Popups::QueueText(), B);
    host.ClearAll();
    // With no head to compare against, the call logs a warning and returns.
    host.RemoveMeFromTop(*a);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning, "RemoveMeFromTop on an empty queue"), 1);
}

TEST_F(PopupsTest, MissingHostAndMissingTemplatesAreLogged) {
    EXPECT_EQ(Popups::instance(), nullptr);
    EXPECT_EQ(Popups::Get<PopupA>(), nullptr);
    // One error for each of the two lookups above; asking for the instance itself logs nothing
    // under this text.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Popups instance couldn't be found in the scene"), 2);
    // The second entry is an empty template. It must not get in the way of finding PopupA or of
    // reporting PopupB as missing.
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(0.1f)), PopupTemplate{}});
    EXPECT_NE(Popups::Get<PopupA>(), nullptr);
    EXPECT_EQ(Popups::Get<PopupB>(), nullptr);
    EXPECT_EQ(Popups::Get(korvo::ClassId::Of<PopupB>()), nullptr);
    // The lookup by type and the lookup by class id each report the missing template once.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Unable to find popup popuptest::PopupB"), 2);
}

TEST_F(PopupsTest, TheFirstTemplateOfAClassWins) {
    // The second template builds its popup under a different name.
    eng::ObjectTemplate second = Template<PopupA>(-1);
    // The init-capture copies the old build function before the assignment replaces it, so the
    // wrapper calls the former builder and not itself.
    second.build = [inner = second.build](eng::SceneObject& root) {
        inner(root);
        root.SetName("second");
    };
    MakeHost({PopupTemplate::Of<PopupA>(Template<PopupA>(-1)), PopupTemplate::Of<PopupA>(second)});
    EXPECT_EQ(Popups::Get<PopupA>()->Owner().Name(), "Test");
}

TEST_F(PopupsTest, GetReturnsOneObjectPerClassAndMovesItOnTop) {
    Popups& host = MakeStandardHost();
    PopupA* a = Popups::Get<PopupA>();
    PopupB* b = Popups::Get<PopupB>();
    EXPECT_FALSE(a->IsVisible()) << "made inactive";
    eng::Transform* parent = host.GetTransform().Parent();
    EXPECT_EQ(a->GetTransform().Parent(), parent);
    // On top means last among the siblings. Fetching B put it there, and fetching A again below
    // moves A past it.
    EXPECT_EQ(b->GetTransform().SiblingIndex(), int(parent->Children().size()) - 1);
    EXPECT_EQ(Popups::Get<PopupA>(), a);
    EXPECT_EQ(a->GetTransform().SiblingIndex(), int(parent->Children().size()) - 1);
    EXPECT_EQ(Popups::Get(korvo::ClassId::Of<PopupB>()), b);

    host.ClearAllIncludingCache();
    EXPECT_NE(Popups::Get<PopupA>(), a) << "a fresh object after the cache was cleared";
}

TEST_F(PopupsTest, ANewerHostReplacesTheOlderAndShowsTheSurvivingHead) {
    // The handle reads as null once its object is gone, so it can still be checked after the step
    // that destroys the first host.
    eng::Ref<Popups> first(&MakeStandardHost());
    PopupA* oldA = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    Request<PopupB>(PopupPriority::LOW, false, "b");
    Popups& second = MakeStandardHost();
    EXPECT_EQ(Popups::instance(), &second);
    world.Step(kFrame);
    EXPECT_EQ(first, nullptr) << "the older host's object is destroyed";
    PopupA* newA = Popups::Get<PopupA>();
    // The new host builds its own popup, so `displayed` starts empty there and its single "a"
    // shows that the surviving head was displayed once.
    EXPECT_NE(newA, oldA);
    EXPECT_TRUE(newA->IsVisible());
    EXPECT_EQ(newA->displayed, (std::vector<std::string>{"a"}));
    EXPECT_EQ(Popups::QueueText(), A + "," + B);
}

TEST_F(PopupsTest, AQueueSurvivesASceneChange) {
    MakeStandardHost();
    Request<PopupA>(PopupPriority::NORMAL, false, "a");
    // The first host goes away with its scene while the request stays queued.
    world.UnloadScene(world.ActiveScene());
    EXPECT_EQ(Popups::QueueText(), A);
    MakeStandardHost();
    // The frame in which the new host gets to show the head it found waiting.
    world.Step(kFrame);
    PopupA* a = Popups::Get<PopupA>();
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(a->displayed, (std::vector<std::string>{"a"}));
}

// What a player would otherwise lose: an answer given just before a more urgent popup came.
TEST_F(PopupsTest, AHeadAlreadyClosingIsNotBroughtBackByAMoreUrgentRequest) {
    MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, false, "a");
    ASSERT_TRUE(SettleShown(*a));
    a->hide();
    // Two frames into the slide, so the urgent request arrives while A is on its way out but not
    // yet hidden.
    Steps(2);
    PopupB* b = Request<PopupB>(PopupPriority::HIGH, false, "b");
    // A was requested without auto-dismissal, yet it is not put back behind B, because its close
    // had already begun.
    EXPECT_EQ(Popups::QueueText(), B);
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed a"}));
    EXPECT_TRUE(b->IsVisible());
    b->hide();
    ASSERT_TRUE(SettleHidden(*b));
    // Gives an unwanted return of A time to happen before the checks.
    Steps(20);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(a->displayed.size(), 1u);
}

TEST_F(PopupsTest, AnAutoDismissedPopupShownAgainMidSlideClosesItsFirstRequest) {
    MakeStandardHost();
    PopupA* a = Request<PopupA>(PopupPriority::NORMAL, true, "first");
    ASSERT_TRUE(SettleShown(*a));
    Request<PopupA>(PopupPriority::HIGH, false, "second");
    // Both requests share one object, so there is no later end of a slide at which the first could
    // complete. Its completion has to run during the second request.
    EXPECT_EQ(events, (std::vector<std::string>{"closed first"}));
    ASSERT_TRUE(SettleShown(*a));
    a->hide();
    ASSERT_TRUE(SettleHidden(*a));
    EXPECT_EQ(events, (std::vector<std::string>{"closed first", "closed second"}));
    // An auto-dismissed close leaves the queue alone, but that must not carry over to the second
    // request on the same object, or its finished entry would stay at the head.
    EXPECT_FALSE(Popups::instance()->isThereAnyPopupShown()) << "the second close advanced the queue";
}

}  // namespace
}  // namespace popuptest
