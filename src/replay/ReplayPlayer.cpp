/*
 * Turns replay bytes into a result: bytes that fail to decode come back as a result holding only
 * the error, and a decoded replay plays in a headless GameApp made for that call.
 */
#include "replay/ReplayPlayer.h"

#include "app/GameApp.h"

namespace orbitune {

ReplayResult ReplayPlayer::Play(std::string_view bytes, const Options& options) {
    Replay replay;
    if (std::string error = Replay::Decode(bytes, replay); !error.empty()) {
        ReplayResult refused;
        refused.error = error;
        return refused;
    }
    return Play(replay, options);
}

ReplayResult ReplayPlayer::Play(const Replay& replay, const Options& options) {
    CommandLine cl;
    cl.headless = true;
    if (!options.assetsDir.empty()) {
        cl.assetsDir = options.assetsDir;
    }
    GameApp app(cl);
    return app.PlayReplay(replay);
}

}  // namespace orbitune
