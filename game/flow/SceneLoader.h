// The loading scene's component: it hands the scene service its status line and progress bar
// when it is made, and steps the start-up every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiImage.h"

class SceneLoader : public eng::Component {
public:
    // The widgets come with the component, so that they are known when it is made.
    SceneLoader(eng::Label* statusText, eng::UiImage* progressBar)
        : status(statusText), progress(progressBar) {}

    eng::Ref<eng::Label> status;
    eng::Ref<eng::UiImage> progress;

    void OnCreated() override;
    void OnUpdate() override;
};
