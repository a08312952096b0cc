#pragma once
// The small panel over the scene while a song is added to My music: its title, the song's name,
// a bar and the percentage, read every frame from a progress source. Built from the prefab
// "Prefabs/MyMusicProgress"; kept across scene changes until it is closed.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"

namespace Quorlin::Platform {
class Node;
}

namespace Korvo::Game {

class MyMusicProgressPanel : public Quorlin::Platform::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/MyMusicProgress";

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> titleText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> nameText;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> percentText;
    Quorlin::Platform::Node* barFill = nullptr;

    // Builds the panel over the active scene; null (logged) when the prefab cannot be built.
    static MyMusicProgressPanel* Open(const std::string& songName, std::function<float()> progress);
    // Removes the panel at the end of the frame.
    void Close();

    // The value last shown, 0…1.
    float Shown() const { return _shown; }

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Update() override;

private:
    void Show(float value);

    std::function<float()> _progress;
    float _shown = -1.0f;
};

} // namespace Korvo::Game
