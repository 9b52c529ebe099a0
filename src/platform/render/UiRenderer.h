#pragma once

#include "platform/Color.h"
#include "platform/render/Font.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

class Canvas;
class GameObject;
class Graphic;
class Image;
class RawImage;
class Scene;
class ShaderLibrary;
class ShaderProgram;
class Text;
class Texture;
class TextureCache;
struct UiRect;

// Draws the interface over the 3D picture: every active Canvas in sortingOrder, each
// canvas's elements in hierarchy order (later siblings on top). Images show their sprite
// (by name from the sprite registry, or assets/sprites/<name>.png; none: a plain
// rectangle) tinted by their colour, filled horizontally, vertically or radially when
// their type is Filled; raw images show their texture's uvRect; texts are laid out in
// their rectangle with the bundled DejaVu Sans (bold when asked), one line per '\n'.
// A RectMask2D clips its descendants to its rectangle.
//
// Needs a current GL context for its whole life.
class UiRenderer {
  public:
    UiRenderer(ShaderLibrary& shaders, TextureCache& textures, const std::string& assetsDir);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void Draw(const Scene& scene, int width, int height);

    // Adds or replaces a sprite by name.
    void RegisterSprite(const std::string& name, std::shared_ptr<const Texture> texture);

    float brightness = 1.0f;
    // Draws the model of an element with a UiModel into its pixel rectangle (x, y from the
    // bottom left, width, height); unset, such elements draw nothing of their model.
    std::function<void(const GameObject&, glm::ivec4 pixels)> drawModel;

    // Outlined graphics drawn from their pictures in the last frame.
    int rimPicturesShown() const { return _rimPicturesShown; }

    // White over the whole picture at that opacity (a vibration's flash).
    void DrawFlash(int width, int height, float opacity);

  private:
    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        Color colour;
        float mode;
    };
    struct Clip {
        bool active = false;
        glm::ivec2 min{0}, size{0};
    };
    // An outlined label or picture drawn once into a texture of its own: its rim is many
    // copies of its shape, and drawing them all every frame is most of what it costs.
    struct RimPicture {
        // The triangles it was drawn from, relative to its bottom left pixel.
        std::vector<Vertex> vertices;
        unsigned shapes = 0;  // the texture they read
        glm::ivec2 size{0};
        float brightness = 1.0f;  // drawn at
        unsigned texture = 0;
        unsigned framebuffer = 0;
        bool drawn = false;  // the texture holds `vertices`
        std::uint64_t lastFrame = 0;
    };

    void DrawCanvas(const Canvas& canvas);
    void DrawElement(const GameObject& object, const Canvas& canvas, Clip clip);
    void DrawImage(const Image& image, const UiRect& rect);
    void DrawRawImage(const RawImage& image, const UiRect& rect);
    void DrawText(const Text& text, const UiRect& rect);
    static float FitToWidth(const Text& text, const Font& font, std::vector<std::string>& lines,
                            float width, float scale, float pixelsPerUnit);
    void DrawGlyphs(const Text& text, const Font& font, const std::vector<std::string>& lines,
                    const UiRect& rect, float scale, float lineHeight, glm::vec2 offset,
                    const Color& colour);
    static Color Dimmed(const Color& colour);
    void DrawModel(const GameObject& object, const UiRect& rect);
    // The interface's GL state again, after something else drew.
    void RestoreState();
    // Rectangle in pixels (origin bottom left) of a canvas rectangle.
    UiRect ToPixels(const UiRect& canvasRect, const Canvas& canvas) const;

    // Between these two, the triangles of one outlined graphic (its rim and its shape) go
    // into the batch; the end draws them, or its picture of them when it holds the same.
    void BeginRimPicture();
    void EndRimPicture(const Graphic& owner);
    void RenderRimPicture(RimPicture& picture);
    void DrawRimPicture(const RimPicture& picture, glm::ivec2 origin);
    static void DeleteRimPicture(RimPicture& picture);

    void Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, const Color& colour,
              float mode);
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void UseTexture(unsigned texture);
    void UseClip(const Clip& clip);
    void Flush();

    const std::shared_ptr<const Texture>& Sprite(const std::string& name);

    // Drawing inside a button that is not interactable.
    bool _dimmed = false;
    ShaderLibrary& _shaders;
    TextureCache& _textures;
    std::string _assetsDir;
    std::unique_ptr<Font> _regular;
    std::unique_ptr<Font> _bold;
    unsigned _regularAtlas = 0;
    unsigned _boldAtlas = 0;
    std::map<std::string, std::shared_ptr<const Texture>> _sprites;
    std::set<std::string> _missingSprites;

    const ShaderProgram* _program = nullptr;
    std::vector<Vertex> _vertices;
    unsigned _texture = 0;
    Clip _clip;
    int _width = 0;
    int _height = 0;
    unsigned _vertexArray = 0;
    unsigned _vertexBuffer = 0;
    std::map<const Graphic*, RimPicture> _rimPictures;
    bool _noRimPictures = false;  // the driver could not make one
    int _rimPicturesShown = 0;
    std::uint64_t _frame = 0;
};

}  // namespace orbitune
