#pragma once

#include "platform/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace orbitune {

class Component;
class RawImage;

// Fetches a picture into interface pictures, without the caller waiting. The download
// is a timed routine of `owner` (it ends with its owner, so it never writes into pictures
// that are gone); it finishes on the main thread.
class ImageDownloader {
  public:
    // On success every picture in `images` shows the texture and `callback` (if any) is
    // called; on failure "Failed to download image: " and the reason are logged and
    // nothing changes.
    static RoutineHandle DownloadAndSetImage(Component& owner, const std::string& url,
                                             std::vector<RawImage*> images,
                                             std::function<void()> callback = nullptr);

  private:
    static Routine Download(Component& owner, std::string url, std::vector<RawImage*> images,
                            std::function<void()> callback);
};

}  // namespace orbitune
