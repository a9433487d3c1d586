// What a rendering backend provides. After the draw list is built each frame, the list hands
// itself to the installed backend (the GLES2 renderer on desktop, web and Android); headless
// runs install none and read the list instead. A backend finds the camera (Camera::Main), the
// textures (TextureLibrary) and the ambient light (SceneLighting) on the world it is given.
#pragma once

namespace eng {

class DrawList;
class World;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws one frame's list, already sorted. Must not create or destroy scene objects.
    virtual void Render(World& world, const DrawList& list) = 0;
};

}  // namespace eng
