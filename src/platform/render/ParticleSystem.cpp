#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflector.h"
#include "platform/scene/Scene.h"

namespace yf {

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void ParticleSystem::Awake() {
    EnsureSeeded();
    if (playOnAwake) Play();
}

void ParticleSystem::EnsureSeeded() {
    if (seeded_) return;
    seeded_ = true;
    // The serial is the same in every run of the same content, so the fall-back stays repeatable.
    random_.SetSeed(seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(seed)) : gameObject().handle().serial);
}

void ParticleSystem::Reflect(Reflector& r) {
    r.Field("playOnAwake", playOnAwake);
    r.Field("duration", duration);
    r.Field("looping", looping);
    r.Field("emissionRate", emissionRate);
    r.Field("burstCount", burstCount);
    r.Field("startLifetime", startLifetime);
    r.Field("startSpeed", startSpeed);
    r.Field("startSize", startSize);
    r.Field("startColor", startColor);
    r.Field("maxParticles", maxParticles);
    r.Field("spreadAngle", spreadAngle);
    r.Field("seed", seed);
    // The simulation copes with any value; these are content mistakes worth naming.
    auto negative = [&](const char* name, float v) {
        if (v < 0 || !std::isfinite(v)) r.Invalid(name, std::string(name) + " must be a number of at least 0");
    };
    negative("duration", duration);
    negative("emissionRate", emissionRate);
    negative("burstCount", static_cast<float>(burstCount));
    negative("startLifetime", startLifetime);
    negative("maxParticles", static_cast<float>(maxParticles));
}

int ParticleSystem::capacity() const { return std::clamp(maxParticles, 0, kParticleCeiling); }

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    pending_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    pending_ = 0;
    if (clear) particles_.clear();
}

void ParticleSystem::Update() {
    const float seconds = scene().time().deltaTime;
    // Nothing alive and nothing to emit (most systems, most frames): all the frame does is end a
    // play that does not loop, as Simulate would.
    if (particles_.empty() && !emitting_ && seconds > 0 && std::isfinite(seconds)) {
        if (!looping) playing_ = false;
        return;
    }
    Simulate(seconds);
}

void ParticleSystem::Simulate(float seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;

    for (Particle& p : particles_) {
        p.age += seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles_, [](const Particle& p) { return !(p.age < p.lifetime); });

    if (emitting_) {
        float cycle = Finite(duration, 0);
        float start = cycleTime_;
        cycleTime_ += seconds;
        // A system that does not loop emits only up to the end of its cycle.
        float emitTime = looping || cycle <= 0 ? seconds : std::max(0.0f, std::min(cycleTime_, cycle) - start);
        float rate = std::max(0.0f, Finite(emissionRate, 0));
        pending_ += rate * emitTime;
        float whole = std::floor(pending_);
        pending_ -= whole;
        Emit(static_cast<int>(std::min(whole, static_cast<float>(kParticleCeiling))));

        if (cycle > 0 && cycleTime_ >= cycle) {
            if (looping) {
                cycleTime_ = std::fmod(cycleTime_, cycle);
                Emit(burstCount);  // once per frame, however many cycles a long frame spans
            } else {
                emitting_ = false;
            }
        } else if (cycle <= 0 && !looping) {
            emitting_ = false;
        }
    }
    if (playing_ && !emitting_ && !looping && particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    EnsureSeeded();
    count = std::min(count, capacity() - particleCount());
    if (count <= 0) return;
    const Transform& t = transform();
    Vector3 origin = t.position();
    Quaternion rotation = t.rotation();
    float spread = std::clamp(Finite(spreadAngle, 0), 0.0f, 180.0f) * (3.14159265358979f / 180.0f);
    float minCos = std::cos(spread);
    float speed = Finite(startSpeed, 0);
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap around forward.
        float cosTheta = random_.Range(minCos, 1.0f);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = random_.Range(0.0f, 2.0f * 3.14159265358979f);
        Vector3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        Particle p;
        p.position = origin;
        p.velocity = rotation * local * speed;
        p.lifetime = Finite(startLifetime, 0);
        p.size = Finite(startSize, 0);
        p.color = startColor;
        particles_.push_back(p);
    }
}

}  // namespace yf
