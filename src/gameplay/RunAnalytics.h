#pragma once

namespace orbitune {

// The analytics events of a run's rules; the analytics controller implements it.
class RunAnalytics {
  public:
    virtual void SendSongStartEvent() = 0;
    virtual void SendSongCompleteEvent() = 0;
    virtual void SendSongCompletionEvent(float completionAmount) = 0;
    virtual void SendFailedEvent() = 0;

  protected:
    ~RunAnalytics() = default;
};

}  // namespace orbitune
