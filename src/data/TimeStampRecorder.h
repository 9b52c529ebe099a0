#pragma once

namespace orbitune {

// Where the beat detector records a song time: the level generator implements it, so the
// authoring tools need not know the gameplay layer.
class TimeStampRecorder {
  public:
    virtual ~TimeStampRecorder() = default;
    virtual void AddCurrentTimeStamp() = 0;
};

}  // namespace orbitune
