#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Random.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace yf {

// A live particle, in world space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
};

// Emits particles from its object's position along its forward axis, spread over a cone, and
// moves them headless so the window only has to draw them. Bounded by `maxParticles`.
//
// It draws from a generator of its own, seeded from `seed` (or, when that is 0, from the
// object's serial), never from the engine's: the game's own draws must come out the same whether
// or not an effect happens to be emitting.
class ParticleSystem : public Component {
    YF_COMPONENT(ParticleSystem)
public:
    // The most particles one system keeps, whatever the content asks for.
    static constexpr int kParticleCeiling = 10000;

    // Settings.
    bool playOnAwake = true;
    // Seconds of one emission cycle; a looping system starts the next cycle when one ends.
    float duration = 5;
    bool looping = true;
    // Particles per second while emitting.
    float emissionRate = 10;
    // Particles emitted at once at the start of every cycle.
    int burstCount = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    int maxParticles = 1000;
    // Half-angle in degrees of the cone particles leave in.
    float spreadAngle = 25;
    int seed = 0;

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r) override;

    // Starts emitting from the beginning of a cycle; does nothing while already playing.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear` is set.
    void Stop(bool clear = false);
    // From Play until Stop; a system that does not loop also ends once its cycle is over and its
    // last particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances the simulation (Update does it with the frame duration).
    void Simulate(float seconds);

private:
    void EnsureSeeded();
    void Emit(int count);
    int capacity() const;

    Random random_;
    std::vector<Particle> particles_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    // Fractional particles carried from frame to frame so the rate holds at any frame duration.
    float pending_ = 0;
};

}  // namespace yf
