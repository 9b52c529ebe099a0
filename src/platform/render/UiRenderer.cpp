/*
 * Draws the scene's canvases as textured triangles, gathered into batches. Draw sorts the canvases
 * and walks each one's tree; every element adds its quads to _vertices, and Flush sends them to GL
 * when the texture or clip changes or something else has to be drawn in between. _texture and
 * _clip describe the batch being gathered, so they are changed through UseTexture and UseClip,
 * which flush first. Outlined graphics cost many overlapping quads, so one that stays the same is
 * rendered once into a texture of its own and shown from there as a single quad. Everything here
 * needs the GL context current.
 */
#include "platform/render/UiRenderer.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Texture.h"
#include "platform/render/ShaderLibrary.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModel.h"

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

namespace orbitune {

namespace {

// The mode travels with each vertex rather than in a uniform, so a change of mode does not in
// itself end a batch.
constexpr float kTextureMode = 0.0f;
constexpr float kGlyphMode = 1.0f;
// Triangles in a full circle of a radial fill, 360 / 72 = 5 degrees each.
constexpr int kRadialSegments = 72;
// Larger outlined graphics are drawn directly: their picture would cost more memory than
// their rim costs time.
constexpr int kLargestRimPicture = 1024;

// Returns a texture the caller owns, or 0 when the atlas does not have its full size.
unsigned UploadAtlas(Font& font) {
    const std::vector<std::uint8_t> atlas = font.TakeAtlas();
    if (atlas.size() != static_cast<size_t>(Font::kAtlasSize) * Font::kAtlasSize) {
        return 0;  // already handed over: labels draw as plain quads rather than read past it
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The atlas has one byte per pixel and no gaps between rows; GL's default of 4 would take each
    // row as padded to a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Where the copies of a shape that make its rim go, for a rim of width 1: every 22.5
// degrees at the full width, and at half of it, so the rim has no gaps at the corners of
// thin strokes. Worked out once; every outlined label uses them each frame.
const std::array<glm::vec2, 24>& UnitRimOffsets() {
    static const std::array<glm::vec2, 24> offsets = [] {
        std::array<glm::vec2, 24> result{};
        size_t n = 0;
        for (int i = 0; i < 16; ++i) {
            const float angle = glm::two_pi<float>() * static_cast<float>(i) / 16.0f;
            const glm::vec2 direction(std::cos(angle), std::sin(angle));
            result[n++] = direction;
            // Half-width copies go to every second direction, 45 degrees apart, so 16 + 8 offsets
            // fill the 24 places exactly. A change to the loop has to change the array's size with
            // it.
            if (i % 2 == 0) {
                result[n++] = direction * 0.5f;
            }
        }
        return result;
    }();
    return offsets;
}

// Pixels per canvas unit of the canvas a graphic is drawn on.
float PixelsPerUnit(const Graphic& graphic, int height) {
    const RectTransform* element = graphic.gameObject().GetComponent<RectTransform>();
    const Canvas* canvas = element ? element->canvas() : nullptr;
    if (!canvas) {
        return 1.0f;
    }
    // Measures how far one canvas unit of height reaches. If it covers 1/1080 of the viewport, a
    // screen 720 pixels high gives 720 / 1080 = 0.667 pixels per unit.
    const glm::vec2 a = canvas->CanvasToViewport({0.0f, 0.0f});
    const glm::vec2 b = canvas->CanvasToViewport({0.0f, 1.0f});
    return std::fabs(b.y - a.y) * static_cast<float>(height);
}

// The same for what the graphic draws at its element's scale: a label's glyphs and a rim
// pulse, pop and shrink with their element, as its pictures do. A scale that differs by
// axis sizes them by the smaller one, so they stay inside the element.
float ScaledPixelsPerUnit(const Graphic& graphic, int height) {
    const RectTransform* element = graphic.gameObject().GetComponent<RectTransform>();
    const glm::vec2 scale = element ? element->CanvasScale() : glm::vec2(1.0f);
    return PixelsPerUnit(graphic, height) * std::min(scale.x, scale.y);
}

// The largest box of `aspect` (width over height) centred in `rect`: a picture shown whole,
// without stretching.
UiRect FitToAspect(const UiRect& rect, float aspect) {
    // A 200 by 100 box is 2 wide to 1 high. For a square picture it is too wide and shrinks to 100
    // by 100; for an aspect of 4 it is too high and shrinks to 200 by 50. The lower limit on the
    // height keeps a flat box from dividing by zero.
    glm::vec2 size = rect.size;
    if (size.x / std::max(size.y, 1e-3f) > aspect) {
        size.x = size.y * aspect;
    } else {
        size.y = size.x / aspect;
    }
    return UiRect{rect.center() - size * 0.5f, size};
}

}  // namespace

// A font that does not load leaves its pointer null and its atlas 0. Bold labels then fall back to
// the regular font, and DrawText skips a label that has no font at all.
UiRenderer::UiRenderer(ShaderLibrary& shaders, TextureCache& textures, const std::string& assetsDir)
    : _shaders(shaders), _textures(textures), _assetsDir(assetsDir) {
    _regular = Font::Load(assetsDir + "/fonts/DejaVuSans.ttf");
    _bold = Font::Load(assetsDir + "/fonts/DejaVuSans-Bold.ttf");
    if (_regular) {
        _regularAtlas = UploadAtlas(*_regular);
    }
    if (_bold) {
        _boldAtlas = UploadAtlas(*_bold);
    }
    // The vertex array remembers the buffer and the layout of Vertex set up here, so Flush has
    // only to bind it and refill the buffer. The attribute numbers 0 to 3 have to match the inputs
    // of the UI shader.
    glGenVertexArrays(1, &_vertexArray);
    glBindVertexArray(_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, mode)));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    for (auto& [owner, picture] : _rimPictures) {
        DeleteRimPicture(picture);
    }
    // GL ignores the name 0 when deleting, so an atlas that was not made needs no check.
    GLuint atlases[] = {_regularAtlas, _boldAtlas};
    glDeleteTextures(2, atlases);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteVertexArrays(1, &_vertexArray);
}

// Replaces an earlier sprite of the same name. Sprite looks here before it looks at the missing
// names, so a name that failed before is found once it is registered.
void UiRenderer::RegisterSprite(const std::string& name, std::shared_ptr<const Texture> texture) {
    _sprites[name] = std::move(texture);
}

// Looks among the registered and loaded sprites first, then reads the file on first use. A failure
// is remembered, so the file is not read and the warning not logged again on each frame. The empty
// static pointer lets a failed lookup return a reference too.
const std::shared_ptr<const Texture>& UiRenderer::Sprite(const std::string& name) {
    static const std::shared_ptr<const Texture> none;
    if (auto it = _sprites.find(name); it != _sprites.end()) {
        return it->second;
    }
    if (_missingSprites.count(name)) {
        return none;
    }
    const std::string path = _assetsDir + "/sprites/" + name + ".png";
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes, so it ends up on the same path as one that
    // does not decode. The extra parentheses keep the line from being read as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    std::string error;
    std::shared_ptr<Texture> texture =
        bytes.empty() ? nullptr : Texture::Decode(bytes, name, error);
    if (!texture) {
        Log::Warning("Sprite \"" + name + "\" not found (" + path +
                     "); drawn as a plain rectangle");
        _missingSprites.insert(name);
        return none;
    }
    return _sprites.emplace(name, std::move(texture)).first->second;
}

// Leaves blending and the scissor off and depth test and depth writing on when it has drawn.
// Without the UI shader it returns before touching any GL state.
void UiRenderer::Draw(const Scene& scene, int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    _program = _shaders.Get(ShaderRegistry::kUiShader);
    if (!_program) {
        return;
    }
    // Rim pictures used in this pass are stamped with this number, which is how the loop at the
    // end tells which ones were left out.
    ++_frame;
    _rimPicturesShown = 0;
    // Lists and grids whose entries came this frame are drawn where they go.
    LayoutGroup::RebuildAll(scene);
    std::vector<Canvas*> canvases = scene.FindObjectsOfType<Canvas>();
    // Lower orders are drawn first and so lie underneath. The stable sort keeps canvases of equal
    // order as the scene lists them.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    // Makes the program current, which the uniform calls after it need.
    RestoreState();
    _program->Set("u_Screen", glm::vec2(static_cast<float>(_width), static_cast<float>(_height)));
    _program->Set("u_Brightness", brightness);
    for (const Canvas* canvas : canvases) {
        if (canvas->isActiveAndEnabled()) {
            DrawCanvas(*canvas);
        }
    }
    // The last batch is still waiting and has to be drawn under the clip and blending it was
    // gathered for, before those are reset.
    Flush();
    // Resets _clip along with GL's scissor, so the next Draw starts with the two in agreement.
    UseClip(Clip{});
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    // Pictures of graphics not drawn this frame go.
    for (auto it = _rimPictures.begin(); it != _rimPictures.end();) {
        // erase returns the next entry, so the loop steps forward itself only for entries it
        // keeps.
        if (it->second.lastFrame != _frame) {
            DeleteRimPicture(it->second);
            it = _rimPictures.erase(it);
        } else {
            ++it;
        }
    }
}

// Lays a white quad over the whole screen. It is drawn at brightness 1, so the brightness setting
// does not dim it. The viewport and scissor are used as the caller left them.
void UiRenderer::DrawFlash(int width, int height, float opacity) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    _program = _shaders.Get(ShaderRegistry::kUiShader);
    if (!_program) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program->Use();
    _program->Set("u_Screen", glm::vec2(static_cast<float>(_width), static_cast<float>(_height)));
    _program->Set("u_Brightness", 1.0f);
    // 0 makes Flush bind the white texture.
    UseTexture(0);
    Quad({0.0f, 0.0f}, {static_cast<float>(_width), static_cast<float>(_height)}, {0.0f, 0.0f},
         {1.0f, 1.0f}, Color(1.0f, 1.0f, 1.0f, std::clamp(opacity, 0.0f, 1.0f)), kTextureMode);
    Flush();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Brings GL back to what the batches expect, at the start of Draw and after a model or a rim
// picture has changed it. The clip is applied straight from _clip, because UseClip would see no
// change and skip it. Uniform values are not touched, so whoever changes one has to put it back.
void UiRenderer::RestoreState() {
    glViewport(0, 0, _width, _height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that it adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75. With the colour factors it would give 0.25 + 0.25 = 0.5, and a rim picture,
    // whose alpha is used again when it is shown, would come out too thin.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _program->Use();
    glActiveTexture(GL_TEXTURE0);
    if (_clip.active) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(_clip.min.x, _clip.min.y, _clip.size.x, _clip.size.y);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void UiRenderer::DrawModel(const GameObject& object, const UiRect& rect) {
    if (!drawModel) {
        return;
    }
    // x, y, width and height in pixels, with y counted up from the bottom as GL does.
    glm::ivec4 pixels(
        static_cast<int>(std::floor(rect.min.x)), static_cast<int>(std::floor(rect.min.y)),
        static_cast<int>(std::ceil(rect.size.x)), static_cast<int>(std::ceil(rect.size.y)));
    if (_clip.active) {
        // A model inside a clipped list stays inside the clip.
        const glm::ivec2 min = glm::max(glm::ivec2(pixels), _clip.min);
        const glm::ivec2 max =
            glm::min(glm::ivec2(pixels.x + pixels.z, pixels.y + pixels.w), _clip.min + _clip.size);
        // Only a model with nothing inside the clip is dropped. Otherwise its full box is passed
        // on, so it is not squeezed into the visible part; the clip's scissor is still on when the
        // callback starts.
        if (max.x <= min.x || max.y <= min.y) {
            return;
        }
    }
    // What has been gathered so far lies beneath the model and has to reach the screen first. The
    // callback draws with GL state of its own, hence the restore after it.
    Flush();
    drawModel(object, pixels);
    RestoreState();
}

void UiRenderer::DrawCanvas(const Canvas& canvas) {
    DrawElement(canvas.gameObject(), canvas, Clip{});
}

UiRect UiRenderer::ToPixels(const UiRect& rect, const Canvas& canvas) const {
    const glm::vec2 screen(static_cast<float>(_width), static_cast<float>(_height));
    // The corners are sorted afterwards, so the size is not negative even if the canvas mapping
    // turns an axis round.
    const glm::vec2 min = canvas.CanvasToViewport(rect.min) * screen;
    const glm::vec2 max = canvas.CanvasToViewport(rect.max()) * screen;
    return UiRect{glm::min(min, max), glm::abs(max - min)};
}

// Draws the element, then its children in order, so children cover their parent and later siblings
// cover earlier ones. `clip` is a copy: a mask narrows it for the children below while siblings
// keep the one they were given.
void UiRenderer::DrawElement(const GameObject& object, const Canvas& canvas, Clip clip) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // A canvas inside this one draws in its own turn.
    if (const Canvas* own = object.GetComponent<Canvas>(); own && own != &canvas) {
        return;
    }
    // A button that cannot be pressed shows it: it and what it holds are drawn faded.
    const bool dimmedBefore = _dimmed;
    if (const Button* button = object.GetComponent<Button>();
        button && !button->interactable && button->fadesWhenDisabled) {
        _dimmed = true;
    }
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
        const UiRect pixels = ToPixels(rect->CanvasRect(), canvas);
        // Set again for each element, because a masked sibling's children may have left a narrower
        // clip behind. It costs nothing when the clip is unchanged.
        UseClip(clip);
        if (const Image* image = object.GetComponent<Image>(); image && image->enabled()) {
            DrawImage(*image, pixels);
        }
        if (const RawImage* raw = object.GetComponent<RawImage>(); raw && raw->enabled()) {
            DrawRawImage(*raw, pixels);
        }
        if (const Text* text = object.GetComponent<Text>(); text && text->enabled()) {
            DrawText(*text, pixels);
        }
        if (const UiModel* model = object.GetComponent<UiModel>(); model && model->enabled()) {
            DrawModel(object, pixels);
        }
        if (const RectMask2D* mask = object.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            // The element's own graphics are already drawn, so the mask affects its children
            // alone. The box is rounded outwards to keep pixels that it covers in part.
            glm::ivec2 min(static_cast<int>(std::floor(pixels.min.x)),
                           static_cast<int>(std::floor(pixels.min.y)));
            glm::ivec2 max(static_cast<int>(std::ceil(pixels.max().x)),
                           static_cast<int>(std::ceil(pixels.max().y)));
            if (clip.active) {
                min = glm::max(min, clip.min);
                max = glm::min(max, clip.min + clip.size);
            }
            // Boxes that do not meet give a maximum below the minimum: a mask from 100 to 200
            // inside a clip from 300 to 400 runs from 300 to 200. The size becomes 0 rather than
            // -100, since glScissor rejects negative sizes, and the children are hidden.
            clip = Clip{true, min, glm::max(max - min, glm::ivec2(0))};
        }
    }
    const Transform& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) {
        DrawElement(transform.GetChild(i)->gameObject(), canvas, clip);
    }
    // Back to the earlier value rather than to false: an element inside a disabled button must
    // leave the fading on for its siblings.
    _dimmed = dimmedBefore;
}

// Moves a colour 70% of the way to its grey, then darkens it and thins it. Opaque red (1, 0, 0)
// has a grey of 0.3, so red becomes (1 - 0.49) * 0.8 = 0.408, green and blue 0.21 * 0.8 = 0.168,
// and alpha 0.55.
Color UiRenderer::Dimmed(const Color& colour) {
    const float grey = 0.3f * colour.r + 0.59f * colour.g + 0.11f * colour.b;
    auto toward = [grey](float c) { return c + (grey - c) * 0.7f; };
    return Color(toward(colour.r) * 0.8f, toward(colour.g) * 0.8f, toward(colour.b) * 0.8f,
                 colour.a * 0.55f);
}

void UiRenderer::DrawImage(const Image& image, const UiRect& rect) {
    static const std::shared_ptr<const Texture> plain;
    // Both choices are existing pointers of the same type, so the reference binds without copying
    // the shared pointer.
    const std::shared_ptr<const Texture>& sprite =
        image.sprite.empty() ? plain : Sprite(image.sprite);
    UseTexture(_textures.Get(sprite));
    glm::vec2 min = rect.min;
    glm::vec2 max = rect.max();
    // A missing or empty sprite has no proportions to keep, so it fills the whole rectangle.
    if (image.preserveAspect && sprite && !sprite->IsEmpty()) {
        const UiRect fitted = FitToAspect(
            rect, static_cast<float>(sprite->Width()) / static_cast<float>(sprite->Height()));
        min = fitted.min;
        max = fitted.max();
    }
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    // A filled image at its full amount looks like a plain one and is drawn as such, rim included.
    // One that is partly filled is drawn without a rim.
    if (image.type != ImageType::Filled || fill >= 1.0f) {
        // The rim first: the sprite's shape pushed out around it, in the rim's colour.
        if (const float rim = image.outlineWidth * ScaledPixelsPerUnit(image, _height);
            rim > 0.0f) {
            BeginRimPicture();
            for (const glm::vec2& unit : UnitRimOffsets()) {
                const glm::vec2 offset = unit * rim;
                Quad(min + offset, max + offset, {0.0f, 0.0f}, {1.0f, 1.0f}, image.outlineColor,
                     kTextureMode);
            }
            // Last, so it covers the middle of the copies. All 25 quads, 150 vertices, have to
            // stay in one batch until EndRimPicture reads them, so nothing in between may change
            // the texture or the clip.
            Quad(min, max, {0.0f, 0.0f}, {1.0f, 1.0f}, image.color, kTextureMode);
            EndRimPicture(image);
            return;
        }
        Quad(min, max, {0.0f, 0.0f}, {1.0f, 1.0f}, image.color, kTextureMode);
        return;
    }
    if (fill <= 0.0f) {
        return;
    }
    const glm::vec2 size = max - min;
    switch (image.fillMethod) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the right. With a fill of 0.25 between x = 100 and 200 the quad
            // covers 175 to 200 and u from 0.75 to 1, so the picture is uncovered rather than
            // squeezed.
            if (image.fillOrigin == 1) {
                Quad({max.x - size.x * fill, min.y}, max, {1.0f - fill, 0.0f}, {1.0f, 1.0f},
                     image.color, kTextureMode);
            } else {
                Quad(min, {min.x + size.x * fill, max.y}, {0.0f, 0.0f}, {fill, 1.0f}, image.color,
                     kTextureMode);
            }
            return;
        case FillMethod::Vertical:
            // Origin 1 fills from the top, since y grows upwards.
            if (image.fillOrigin == 1) {
                Quad({min.x, max.y - size.y * fill}, max, {0.0f, 1.0f - fill}, {1.0f, 1.0f},
                     image.color, kTextureMode);
            } else {
                Quad(min, {max.x, min.y + size.y * fill}, {0.0f, 0.0f}, {1.0f, fill}, image.color,
                     kTextureMode);
            }
            return;
        case FillMethod::Radial360: {
            // A pie from the top, clockwise unless told otherwise, reaching the corners.
            const glm::vec2 centre = (min + max) * 0.5f;
            const glm::vec2 half = size * 0.5f;
            // Where a ray from the centre leaves the box: the nearer of its side and its top or
            // bottom. In a box of 100 by 50, 45 degrees gives distances of 70.7 and 35.4, so the
            // ray ends 25 right of the centre and 25 above it. The lower limits keep level and
            // upright rays from dividing by zero.
            auto edgePoint = [&](float angle) {
                const glm::vec2 dir(std::cos(angle), std::sin(angle));
                const float t = std::min(half.x / std::max(std::fabs(dir.x), 1e-6f),
                                         half.y / std::max(std::fabs(dir.y), 1e-6f));
                return centre + dir * t;
            };
            auto vertex = [&](glm::vec2 p) {
                // Texture coordinates follow from the position in the box, so the picture stays
                // still while the pie opens over it.
                return Vertex{p, (p - min) / glm::max(size, glm::vec2(1e-6f)), image.color,
                              kTextureMode};
            };
            const float start = glm::half_pi<float>();
            // Angles grow anticlockwise with y upwards, so a clockwise sweep is negative.
            const float sweep = glm::two_pi<float>() * fill * (image.fillClockwise ? -1.0f : 1.0f);
            // In proportion to the fill, so the steps stay near 5 degrees: a fill of 0.25 takes 18
            // triangles.
            const int segments = std::max(1, static_cast<int>(std::ceil(kRadialSegments * fill)));
            for (int i = 0; i < segments; ++i) {
                const float a0 = start + sweep * static_cast<float>(i) / segments;
                const float a1 = start + sweep * static_cast<float>(i + 1) / segments;
                Triangle(vertex(centre), vertex(edgePoint(a0)), vertex(edgePoint(a1)));
            }
            return;
        }
    }
}

void UiRenderer::DrawRawImage(const RawImage& image, const UiRect& rect) {
    UseTexture(_textures.Get(image.texture));
    glm::vec2 min = rect.min;
    glm::vec2 max = rect.max();
    if (image.preserveAspect && image.texture && !image.texture->IsEmpty()) {
        // The proportions are those of the part shown, not of the whole texture: the left half of
        // a 1920 by 1080 picture is 960 by 1080, an aspect of 0.889.
        const glm::vec2 shown =
            image.uvRect.size * glm::vec2(static_cast<float>(image.texture->Width()),
                                          static_cast<float>(image.texture->Height()));
        const UiRect fitted = FitToAspect(rect, shown.x / std::max(shown.y, 1e-3f));
        min = fitted.min;
        max = fitted.max();
    }
    Quad(min, max, image.uvRect.min, image.uvRect.max(), image.color, kTextureMode);
}

void UiRenderer::DrawText(const Text& text, const UiRect& rect) {
    const Font* font = text.bold && _bold ? _bold.get() : _regular.get();
    if (!font || text.text.empty()) {
        return;
    }
    UseTexture(font == _bold.get() ? _boldAtlas : _regularAtlas);
    // fontSize is in canvas units at the element's scale; the rectangle is already in pixels.
    const float pixelsPerUnit = ScaledPixelsPerUnit(text, _height);
    if (pixelsPerUnit <= 0.0f) {
        return;  // scaled to nothing, as at the start of a pop-in
    }
    // From pixels of the baked atlas to pixels on the screen. If glyphs were baked at 48, a font
    // size of 24 at 1.5 pixels per unit would give 36 / 48 = 0.75.
    float scale = text.fontSize * pixelsPerUnit / Font::kBakePixels;

    std::vector<std::string> lines;
    std::string_view all(text.text);
    // Empty lines are kept, as they take up height: a text that ends in a newline gets an empty
    // last line.
    for (size_t start = 0;;) {
        const size_t end = all.find('\n', start);
        lines.emplace_back(all.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (text.fitsWidth()) {
        scale = FitToWidth(text, *font, lines, rect.size.x, scale, pixelsPerUnit);
    }
    const float lineHeight = (font->ascent() - font->descent() + font->lineGap()) * scale;
    if (const float rim = text.outlineWidth * pixelsPerUnit; rim > 0.0f) {
        // The rim first: the glyphs pushed out around them, in the rim's colour.
        BeginRimPicture();
        // Every glyph's rim goes down before any glyph's face, so one letter's rim does not cover
        // the letter beside it.
        for (const glm::vec2& unit : UnitRimOffsets()) {
            DrawGlyphs(text, *font, lines, rect, scale, lineHeight, unit * rim, text.outlineColor);
        }
        DrawGlyphs(text, *font, lines, rect, scale, lineHeight, glm::vec2(0.0f), text.color);
        EndRimPicture(text);
        return;
    }
    DrawGlyphs(text, *font, lines, rect, scale, lineHeight, glm::vec2(0.0f), text.color);
}

// One size for the whole label, so its lines stay alike; below the smallest size a line
// that is still too wide is cut short with an ellipsis.
float UiRenderer::FitToWidth(const Text& text, const Font& font, std::vector<std::string>& lines,
                             float width, float scale, float pixelsPerUnit) {
    float widest = 0.0f;
    for (const std::string& line : lines) {
        widest = std::max(widest, font.Measure(line));
    }
    // Also the way out for lines without any width, which would otherwise be divided by below.
    if (widest * scale <= width) {
        return scale;
    }
    // A smallest size above the label's own size must not make the text larger.
    const float smallest =
        std::min(text.minFontSize, text.fontSize) * pixelsPerUnit / Font::kBakePixels;
    // With a widest line of 400 baked pixels and room for 300, the scale becomes 0.75. If the
    // smallest allowed is 0.8, that is used instead, and lines are cut to 300 / 0.8 = 375 baked
    // pixels.
    scale = std::max(smallest, width / widest);
    for (std::string& line : lines) {
        line = font.Shortened(line, width / scale);
    }
    return scale;
}

void UiRenderer::DrawGlyphs(const Text& text, const Font& font,
                            const std::vector<std::string>& lines, const UiRect& rect, float scale,
                            float lineHeight, glm::vec2 offset, const Color& colour) {
    const Font* fontPtr = &font;
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    const int anchor = static_cast<int>(text.alignment);
    // The alignments count along the rows from the upper left: 5 is column 2 and row 1, the middle
    // of the right edge.
    const int column = anchor % 3;  // 0 left, 1 centre, 2 right
    const int row = anchor / 3;     // 0 upper, 1 middle, 2 lower
    float top = row == 0   ? rect.max().y
                : row == 1 ? rect.center().y + blockHeight * 0.5f
                           : rect.min.y + blockHeight;
    for (std::string_view line : lines) {
        // Each line is measured by itself, so centred and right-aligned lines of different lengths
        // each find their own start.
        const float width = fontPtr->Measure(line) * scale;
        float x = column == 0   ? rect.min.x
                  : column == 1 ? rect.center().x - width * 0.5f
                                : rect.max().x - width;
        const float baseline = top - fontPtr->ascent() * scale;
        // NextCodePoint moves `at` past the character it reads, which is what takes the loop
        // forward.
        for (size_t at = 0; at < line.size();) {
            const Font::Glyph& glyph = fontPtr->GlyphFor(Font::NextCodePoint(line, at));
            // Glyphs without a width, such as a space, move the pen and add no quad.
            if (glyph.max.x > glyph.min.x) {
                // Each glyph lands on a whole pixel, rim copies included. `x` itself keeps its
                // fraction, so the rounding does not add up along the line.
                const glm::vec2 pen = glm::round(glm::vec2(x, baseline) + offset);
                // Atlas v runs down from its top row, which the upload keeps at v = 0.
                Quad(pen + glyph.min * scale, pen + glyph.max * scale,
                     {glyph.uvMin.x, glyph.uvMax.y}, {glyph.uvMax.x, glyph.uvMin.y}, colour,
                     kGlyphMode);
            }
            x += glyph.advance * scale;
        }
        top -= lineHeight;
    }
}

// Empties the batch, so that everything in _vertices at EndRimPicture belongs to the one graphic.
void UiRenderer::BeginRimPicture() {
    Flush();
}

// A graphic is drawn from its picture once it has looked the same for two frames running
// (what it shows, its colours, its size and where it falls on the pixel grid); one that
// changes from frame to frame, such as a label popping in, is drawn directly.
void UiRenderer::EndRimPicture(const Graphic& owner) {
    // A label of spaces alone adds no quads, and front() needs at least one vertex.
    if (_vertices.empty()) {
        return;
    }
    glm::vec2 low = _vertices.front().position;
    glm::vec2 high = low;
    for (const Vertex& vertex : _vertices) {
        low = glm::min(low, vertex.position);
        high = glm::max(high, vertex.position);
    }
    // Whole pixels with a margin of one on each side: vertices from 10.3 to 20.6 give an origin of
    // 9, a far edge of 22 and a size of 13.
    const glm::ivec2 origin = glm::ivec2(glm::floor(low)) - 1;
    const glm::ivec2 size = glm::ivec2(glm::ceil(high)) + 1 - origin;
    // The vertices stay in the batch, which is what drawing directly means here: they go out with
    // the next flush.
    if (_noRimPictures || size.x > kLargestRimPicture || size.y > kLargestRimPicture) {
        return;
    }
    // A graphic seen for the first time gets an entry with no vertices, which fails the comparison
    // below.
    RimPicture& picture = _rimPictures[&owner];
    picture.lastFrame = _frame;
    // Positions are compared relative to the picture's corner, so a graphic that moves by whole
    // pixels can keep its picture, while a move by part of a pixel counts as a change.
    const glm::vec2 shift(origin);
    for (Vertex& vertex : _vertices) {
        vertex.position -= shift;
    }
    // Exact, with no tolerance. Brightness belongs to the comparison because it is already worked
    // into the picture's colours.
    const bool same =
        picture.shapes == _texture && picture.size == size && picture.brightness == brightness &&
        picture.vertices.size() == _vertices.size() &&
        std::memcmp(picture.vertices.data(), _vertices.data(), _vertices.size() * sizeof(Vertex)) ==
            0;
    // The look is noted and the vertices go back to their places to be drawn directly. If the next
    // frame matches, the picture is rendered then, and frames after that only show it.
    if (!same) {
        picture.vertices = _vertices;
        picture.shapes = _texture;
        picture.size = size;
        picture.brightness = brightness;
        picture.drawn = false;
        for (Vertex& vertex : _vertices) {
            vertex.position += shift;
        }
        return;
    }
    // The picture takes the place of these quads. RenderRimPicture also needs the batch empty, as
    // it uses it for its own drawing.
    _vertices.clear();
    if (!picture.drawn) {
        RenderRimPicture(picture);
    }
    DrawRimPicture(picture, origin);
}

// Into the picture's own texture, transparent where nothing is: its colours come out
// multiplied by their coverage, ready to be laid over the screen as they would have
// blended there.
void UiRenderer::RenderRimPicture(RimPicture& picture) {
    // The bindings are read rather than taken to be 0, because the UI may itself be drawn into a
    // framebuffer. Drawing and reading can have different ones, so each is put back separately.
    GLint drawBinding = 0;
    GLint readBinding = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    // Frees what an earlier look left behind, which may have had another size.
    DeleteRimPicture(picture);
    glGenTextures(1, &picture.texture);
    // Bound without UseTexture, which is allowed because Flush binds the batch's texture afresh
    // each time.
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.size.x, picture.size.y, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    // Shown one to one on whole pixels, so no filtering is wanted.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &picture.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glViewport(0, 0, picture.size.x, picture.size.y);
        // The clip is in screen coordinates and would cut the picture. It applies when the picture
        // is laid on the screen.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // At the screen's brightness, each copy dimmed as it would be on the screen.
        _program->Set("u_Screen", glm::vec2(picture.size));
        // Flush draws _vertices with _texture, so both are lent to the picture. The vertices are
        // copied because the next frame is compared with the originals.
        const unsigned screenTexture = _texture;
        _texture = picture.shapes;
        _vertices = picture.vertices;
        Flush();
        _texture = screenTexture;
        // RestoreState does not set uniforms, so the screen size is put back here.
        _program->Set("u_Screen",
                      glm::vec2(static_cast<float>(_width), static_cast<float>(_height)));
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    RestoreState();
    picture.drawn = complete;
    if (!complete) {
        Log::Warning(
            "Outlined labels cannot be drawn into pictures of their own here; they are "
            "drawn directly");
        // Holds for the rest of the renderer's life: EndRimPicture stops before it gets here, so
        // the warning comes once.
        _noRimPictures = true;
        DeleteRimPicture(picture);
        // Gives the batch its quads back, still relative to the picture's corner; DrawRimPicture
        // then moves them into place.
        _vertices = picture.vertices;
    }
}

void UiRenderer::DrawRimPicture(const RimPicture& picture, glm::ivec2 origin) {
    if (!picture.drawn) {
        // Drawn directly where its picture could not be made.
        for (Vertex& vertex : _vertices) {
            vertex.position += glm::vec2(origin);
        }
        return;
    }
    // The batch is empty at this point, so the quad goes out alone and the changes of blending and
    // brightness below affect nothing else.
    UseTexture(picture.texture);
    const glm::vec2 min(origin);
    const glm::vec2 max = min + glm::vec2(picture.size);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Already dimmed when it was drawn, if it is: straight into the batch.
    _vertices.insert(_vertices.end(), {Vertex{min, {0.0f, 0.0f}, white, kTextureMode},
                                       Vertex{{max.x, min.y}, {1.0f, 0.0f}, white, kTextureMode},
                                       Vertex{max, {1.0f, 1.0f}, white, kTextureMode},
                                       Vertex{min, {0.0f, 0.0f}, white, kTextureMode},
                                       Vertex{max, {1.0f, 1.0f}, white, kTextureMode},
                                       Vertex{{min.x, max.y}, {0.0f, 1.0f}, white, kTextureMode}});
    // The picture's colours already carry their alpha, so they are added as they are. Half-covered
    // white is stored as 0.5; multiplying by alpha again would make it 0.25 and darken the soft
    // edges.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Brightness was applied when the picture was rendered and must not count twice.
    _program->Set("u_Brightness", 1.0f);
    Flush();
    _program->Set("u_Brightness", brightness);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ++_rimPicturesShown;
}

// Clears the names it deletes, so calling it again does nothing. The noted look is left in place.
void UiRenderer::DeleteRimPicture(RimPicture& picture) {
    if (picture.framebuffer) {
        glDeleteFramebuffers(1, &picture.framebuffer);
        picture.framebuffer = 0;
    }
    if (picture.texture) {
        glDeleteTextures(1, &picture.texture);
        picture.texture = 0;
    }
}

// Two triangles that share the diagonal from `min` to `max`. The texture corners need not be in
// rising order: DrawGlyphs swaps v to turn the atlas the right way up.
void UiRenderer::Quad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                      const Color& colour, float mode) {
    const Vertex a{min, uvMin, colour, mode};
    const Vertex b{{max.x, min.y}, {uvMax.x, uvMin.y}, colour, mode};
    const Vertex c{max, uvMax, colour, mode};
    const Vertex d{{min.x, max.y}, {uvMin.x, uvMax.y}, colour, mode};
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Fading is applied here, where quads and pie slices both pass, so the drawing code above need not
// know of it. DrawRimPicture goes round it, since its picture was made from vertices already
// faded.
void UiRenderer::Triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    _vertices.insert(_vertices.end(), {a, b, c});
    if (_dimmed) {
        // The iterators are taken after the insert, which may have moved the vector's storage.
        for (auto it = _vertices.end() - 3; it != _vertices.end(); ++it) {
            it->colour = Dimmed(it->colour);
        }
    }
}

// A batch is drawn with one texture, so what was gathered for the old one goes out before the
// change.
void UiRenderer::UseTexture(unsigned texture) {
    if (texture != _texture) {
        Flush();
        _texture = texture;
    }
}

void UiRenderer::UseClip(const Clip& clip) {
    // Two inactive clips are the same whatever their boxes hold.
    const bool same = clip.active == _clip.active &&
                      (!clip.active || (clip.min == _clip.min && clip.size == _clip.size));
    if (same) {
        return;
    }
    Flush();
    _clip = clip;
    if (clip.active) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(clip.min.x, clip.min.y, clip.size.x, clip.size.y);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void UiRenderer::Flush() {
    if (_vertices.empty()) {
        return;
    }
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // Gives the buffer new storage for each batch, so GL need not wait for an earlier draw that
    // still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    // Bound for every batch, to the unit that RestoreState made active. A texture of 0, as for an
    // atlas that could not be uploaded, becomes the white one.
    glBindTexture(GL_TEXTURE_2D, _texture ? _texture : _textures.white());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    _vertices.clear();
}

}  // namespace orbitune
