// The beep tone.

#include "platform/screen/beeper.h"

#include "platform/screen/stderr_aside.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::screen {

namespace {
constexpr int TONE_HZ = 880;
constexpr int TONE_MS = 120;
constexpr int GAP_MS = 80;
// More than this much queued sound means a burst of beeps; the rest are counted, not played.
constexpr int MAX_QUEUED_MS = 2000;
}  // namespace

Beeper::~Beeper() {
    if (m_device) SDL_CloseAudioDevice(m_device);
}

bool Beeper::open() {
    if (m_tried) return m_device != 0;
    m_tried = true;
    // Where there is no sound card the audio libraries complain on standard error (ALSA's
    // "cannot find card"); a missing device only makes the beeps silent, so that goes unsaid.
    StderrAside aside;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device) return false;
    m_rate = have.freq;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void Beeper::beep() {
    if (!open()) return;
    Uint32 queued_ms = SDL_GetQueuedAudioSize(m_device) / 2 * 1000 / Uint32(m_rate);
    if (queued_ms > Uint32(MAX_QUEUED_MS)) return;
    int tone = m_rate * TONE_MS / 1000, gap = m_rate * GAP_MS / 1000;
    std::vector<Sint16> samples(std::size_t(tone + gap), 0);
    for (int i = 0; i < tone; ++i) {
        // A square wave, softened at both ends so the tone starts and stops without a click.
        int edge = std::min(i, tone - i);
        double envelope = edge < 200 ? edge / 200.0 : 1.0;
        double phase = std::fmod(double(i) * TONE_HZ / m_rate, 1.0);
        samples[std::size_t(i)] = Sint16((phase < 0.5 ? 1 : -1) * 6000 * envelope);
    }
    SDL_QueueAudio(m_device, samples.data(), Uint32(samples.size() * sizeof(Sint16)));
}

}  // namespace platform::screen
