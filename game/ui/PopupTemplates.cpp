// The ready-made popups' templates and the popup layer.
#include "game/ui/PopupTemplates.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/ui/CanvasScalerExtension.h"
#include "game/ui/PopupGenericConfirm.h"
#include "game/ui/PopupGenericInfo.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/UiShapes.h"

namespace korvo {

namespace {

// Builds the ready-made popups from code. Each template holds a name and a function that, given a
// root object, adds the frame, the popup component, its labels and its buttons, and wires the
// clicks to the popup. The texts start empty because OnDisplay fills them from the request.
// CreatePopupLayer sets up the canvas and hands the templates to the queue it returns.
eng::UiRect& AddRect(eng::SceneObject& obj, eng::Vec2 anchorMin, eng::Vec2 anchorMax, eng::Vec2 pivot,
                     eng::Vec2 position, eng::Vec2 sizeDelta) {
    eng::UiRect& r = obj.AddComponent<eng::UiRect>();
    r.SetAnchors(anchorMin, anchorMax);
    r.SetPivot(pivot);
    r.SetAnchoredPosition(position);
    r.SetSizeDelta(sizeDelta);
    return r;
}

eng::SceneObject& Child(eng::SceneObject& parent, const std::string& name) {
    return parent.GetWorld().CreateObject(name, &parent.GetTransform());
}

}  // namespace

// Gives the animator the two states BasePopup names: the root fades while its child "Panel"
// travels. The clips find that child by name, so it must match the one BuildPopupFrame creates.
void AddStandardSlide(eng::Animator& animator, float seconds) {
    using eng::AnimProperty;
    const eng::Vec3 below{0, -PopupLook::SLIDE_DISTANCE, 0}, home{0, 0, 0};
    // OUT is IN played backwards (out-cubic against in-cubic), so a slide that turns round at
    // the mirrored time carries on from the very same pose.
    eng::AnimationClip in(BasePopup::IN_STATE, seconds);
    in.Key("", AnimProperty::Alpha, 0, {0, 0, 0}).Key("", AnimProperty::Alpha, seconds, {1, 0, 0});
    in.Key("Panel", AnimProperty::Position, 0, below, eng::Ease::OutCubic)
        .Key("Panel", AnimProperty::Position, seconds, home);
    eng::AnimationClip out(BasePopup::OUT_STATE, seconds);
    // At a quarter of IN the panel has covered 1 - 0.75³ = 0.578 of the way home; at three
    // quarters of OUT it has gone 0.75³ = 0.422 of the way down, which is the same place.
    out.Key("", AnimProperty::Alpha, 0, {1, 0, 0}).Key("", AnimProperty::Alpha, seconds, {0, 0, 0});
    out.Key("Panel", AnimProperty::Position, 0, home, eng::Ease::InCubic)
        .Key("Panel", AnimProperty::Position, seconds, below);
    animator.AddState(BasePopup::IN_STATE, std::move(in));
    animator.AddState(BasePopup::OUT_STATE, std::move(out));
    // On scaled time a popup opened while the game is frozen would stop in mid-slide, and the
    // queue would wait for an end that does not come.
    animator.SetUnscaledTime(true);
}

// The root carries the dimmer and the animator, and the returned panel is what slides. Contents
// belong under the panel; anything put directly on the root fades but does not travel.
eng::SceneObject& BuildPopupFrame(eng::SceneObject& root, eng::Vec2 panelSize) {
    root.AddComponent<eng::UiRect>().Stretch();
    root.AddComponent<eng::UiImage>(PopupLook::DIMMER);
    AddStandardSlide(root.AddComponent<eng::Animator>());
    eng::SceneObject& panel = Child(root, "Panel");
    AddRect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, panelSize);
    panel.AddComponent<eng::UiImage>(PopupLook::PANEL)
        .SetTexture(UiShapes::RoundedRect(root.GetWorld(), panelSize, PopupLook::PANEL_CORNER));
    return panel;
}

// Anchor and pivot both sit at the top centre, so `top` is the distance from the panel's upper
// edge down to the label's. A title at 50 with a height of 90 ends at 140, clear of a content
// label at 170.
eng::Label& AddPopupLabel(eng::SceneObject& parent, const std::string& name, const std::string& text,
                          float size, float top, eng::Vec2 rectSize, eng::FontStyle style) {
    eng::SceneObject& obj = Child(parent, name);
    AddRect(obj, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -top}, rectSize);
    eng::Label& label = obj.AddComponent<eng::Label>(text, size);
    label.SetStyle(style);
    label.SetWrap(true);
    label.SetColor(PopupLook::TEXT);
    return label;
}

// The button is anchored to the middle of the parent's lower edge and pivots on its own centre, so
// `position` is where its centre lies, counted upwards from that edge.
UIButton& AddPopupButton(eng::SceneObject& parent, const std::string& name, const std::string& text,
                         eng::Vec2 position, eng::Vec2 size, const eng::Rgba& color, eng::Label** caption) {
    eng::SceneObject& obj = Child(parent, name);
    AddRect(obj, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, position, size);
    // A corner radius of half the height makes the short ends full half circles: 65 for a button
    // 130 high.
    obj.AddComponent<eng::UiImage>(color).SetTexture(
        UiShapes::RoundedRect(obj.GetWorld(), size, size.y * 0.5f));
    UIButton& button = obj.AddComponent<UIButton>();
    eng::SceneObject& text_ = Child(obj, "Label");
    text_.AddComponent<eng::UiRect>().Stretch(12);
    eng::Label& label = text_.AddComponent<eng::Label>(text, 38);
    label.SetWrap(true);
    label.SetStyle(eng::FontStyle::Bold);
    // The accent is recognised by its colour value, so a caller passing that colour gets the
    // matching caption without a further argument.
    label.SetColor(color == PopupLook::ACCENT ? PopupLook::TEXT_ON_ACCENT : PopupLook::TEXT);
    // Null is allowed for callers that do not need to change the caption later.
    if (caption) *caption = &label;
    return button;
}

// Recolours background and caption together, in the same pairs AddPopupButton chooses. The caption
// is found among the button's direct children, which is where AddPopupButton puts it.
void PaintPopupButton(eng::UiImage& button, bool chosen) {
    button.SetColor(chosen ? PopupLook::ACCENT : PopupLook::BUTTON);
    for (eng::Transform* child : button.Owner().GetTransform().Children())
        if (eng::Label* caption = child->Owner().GetComponent<eng::Label>())
            caption->SetColor(chosen ? PopupLook::TEXT_ON_ACCENT : PopupLook::TEXT);
}

// Nothing is built here: the function in the template does the work each time it is run on a root.
eng::ObjectTemplate ConfirmPopupTemplate() {
    return {
        "PopupGenericConfirm", [](eng::SceneObject& root) {
            eng::SceneObject& panel = BuildPopupFrame(root, {900, 700});
            auto& popup = root.AddComponent<PopupGenericConfirm>();
            popup.titleField = &AddPopupLabel(panel, "Title", "", 60, 50, {800, 90}, eng::FontStyle::Bold);
            popup.contentField = &AddPopupLabel(panel, "Content", "", 42, 170, {800, 300});
            eng::Label* yes = nullptr;
            eng::Label* no = nullptr;
            // Centres at -210 and 210 with a width of 360 span -390 to -30 and 30 to 390, which
            // leaves a gap of 60 and stays inside the 900 wide panel.
            UIButton& yesButton =
                AddPopupButton(panel, "Yes", "", {-210, 110}, {360, 130}, PopupLook::ACCENT, &yes);
            UIButton& noButton =
                AddPopupButton(panel, "No", "", {210, 110}, {360, 130}, PopupLook::BUTTON, &no);
            popup.yesButtonField = yes;
            popup.noButtonField = no;
            PopupGenericConfirm* p = &popup;
            // The buttons live below the root that carries the popup, so the captured pointer
            // refers to a component of their own object tree.
            yesButton.onClick.Add([p] { p->onConfirmYes(); }, p);
            noButton.onClick.Add([p] { p->onConfirmNo(); }, p);
        }};
}

// Uses the confirm popup's panel and label measures with a single centred button. Its click goes
// to dismiss(), so pressing it is an ordinary close that runs the request's completion action.
eng::ObjectTemplate InfoPopupTemplate() {
    return {
        "PopupGenericInfo", [](eng::SceneObject& root) {
            eng::SceneObject& panel = BuildPopupFrame(root, {900, 700});
            auto& popup = root.AddComponent<PopupGenericInfo>();
            popup.titleField = &AddPopupLabel(panel, "Title", "", 60, 50, {800, 90}, eng::FontStyle::Bold);
            popup.contentField = &AddPopupLabel(panel, "Content", "", 42, 170, {800, 300});
            eng::Label* ok = nullptr;
            UIButton& okButton =
                AddPopupButton(panel, "Ok", "", {0, 110}, {420, 130}, PopupLook::ACCENT, &ok);
            popup.okButtonField = ok;
            PopupGenericInfo* p = &popup;
            okButton.onClick.Add([p] { p->dismiss(); }, p);
        }};
}

// Pairs each popup class with the template that builds it. The queue looks templates up by class,
// so a further ready-made popup has to be listed here to reach the layer below.
std::vector<PopupTemplate> StandardPopupTemplates() {
    return {PopupTemplate::Of<PopupGenericConfirm>(ConfirmPopupTemplate()),
            PopupTemplate::Of<PopupGenericInfo>(InfoPopupTemplate()),
            PopupTemplate::Of<PopupSettings>(SettingsPopupTemplate())};
}

// Builds two nested objects: an outer one with the scaler and the canvas, and a stretched inner
// one that carries the queue. The returned reference is to the component on the inner object.
Popups& CreatePopupLayer(eng::World& world, int sortOrder) {
    eng::SceneObject& layer = world.CreateObject("PopupCanvas");
    layer.AddComponent<eng::UiScaler>().SetReferenceResolution({1080, 1920});
    // Needs the scaler on the same object, or it logs a warning and sets nothing. A 1080 x 1920
    // screen has the ratio 0.5625 and gets the weight 0.5; turned on its side it gets 1.
    layer.AddComponent<CanvasScalerExtension>();
    layer.AddComponent<eng::Canvas>().SetSortOrder(sortOrder);
    eng::SceneObject& host = world.CreateObject("Popups", &layer.GetTransform());
    host.AddComponent<eng::UiRect>().Stretch();
    return host.AddComponent<Popups>(StandardPopupTemplates());
}

}  // namespace korvo
