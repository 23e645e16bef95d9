#pragma once
// MessageBeep on the live screen: a short tone through SDL audio, followed by a pause so that
// two beeps in a row are heard as two. Silent where no audio device opens.

#include <SDL.h>

namespace platform::screen {

class Beeper {
public:
    ~Beeper();
    void beep();

private:
    bool open();
    bool m_tried = false;
    SDL_AudioDeviceID m_device = 0;
    int m_rate = 0;
};

}  // namespace platform::screen
