/*
 * Keeps one GL texture per picture, keyed by the picture's address, and uploads it when it is
 * first asked for. An entry holds a weak reference, so the cache does not keep pictures alive; Get
 * and Sweep use it to recognise entries whose picture has gone. A revision number tells Get when
 * the pixels must be sent again.
 */
#include "platform/render/TextureCache.h"

#include "platform/Texture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

namespace orbitune {

namespace {

// The pictures store their top row first while GL puts the first row at v = 0, so rows are copied
// in reverse. With a height of 3, output row 0 comes from input row 2.
std::vector<std::uint8_t> BottomUp(int width, int height, const std::uint8_t* rgbaTopDown) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) {
        std::memcpy(&bottomUp[static_cast<size_t>(row) * rowBytes],
                    rgbaTopDown + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
    }
    return bottomUp;
}

GLuint Upload(int width, int height, const std::uint8_t* rgbaTopDown) {
    const std::vector<std::uint8_t> bottomUp = BottomUp(width, height, rgbaTopDown);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bottomUp.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

// A picture that changes every frame: mipmaps would cost more than the picture itself.
void Reupload(GLuint texture, int width, int height, const std::uint8_t* rgbaTopDown) {
    const std::vector<std::uint8_t> bottomUp = BottomUp(width, height, rgbaTopDown);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Writes into the storage that Upload made, so the size has to fit the one the texture was
    // created with.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    bottomUp.data());
    // The smaller mipmap levels still hold the old picture, so the filter must stop reading them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

}  // namespace

TextureCache::TextureCache() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    _white = Upload(1, 1, white);
}

TextureCache::~TextureCache() {
    for (auto& [key, entry] : _entries) {
        glDeleteTextures(1, &entry.texture);
    }
    glDeleteTextures(1, &_white);
}

unsigned TextureCache::Get(const std::shared_ptr<const Texture>& texture) {
    if (!texture || texture->IsEmpty()) {
        return _white;
    }
    auto it = _entries.find(texture.get());
    if (it != _entries.end()) {
        // The address alone proves nothing, since memory is reused. lock() gives null for a
        // picture that is gone, which cannot equal the non-null one asked for.
        if (it->second.source.lock() == texture) {
            Entry& entry = it->second;
            if (entry.revision != texture->Revision()) {
                Reupload(entry.texture, texture->Width(), texture->Height(),
                         texture->Pixels().data());
                entry.revision = texture->Revision();
            }
            return entry.texture;
        }
        // Another picture now lives at the address of a freed one.
        glDeleteTextures(1, &it->second.texture);
        _entries.erase(it);
    }
    Entry entry{texture, Upload(texture->Width(), texture->Height(), texture->Pixels().data()),
                texture->Revision()};
    _entries.emplace(texture.get(), entry);
    return entry.texture;
}

// Drops entries whose last owner has let go. Until this runs, their GL textures stay allocated,
// unless Get meets a new picture at the same address.
void TextureCache::Sweep() {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace orbitune
