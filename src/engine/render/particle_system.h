// Particles: bursts and a steady rate, random lifetime, speed and size within ranges, colour and
// size over their life, gravity, local or world space. They simulate in the frame's Update with or
// without a window; the renderer only draws what is there (one draw call per system).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace td {

// A constant, or a value drawn uniformly between two constants.
struct MinMaxFloat {
    float min = 0.f, max = 0.f;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

// Colour keys at times 0 … 1 (sorted by time); empty means white.
struct Gradient {
    std::vector<std::pair<float, Color>> keys;
    Gradient() = default;
    Gradient(std::initializer_list<std::pair<float, Color>> k) : keys(k) {}
    Color Evaluate(float t) const;
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShape { Cone, Sphere, Hemisphere };

struct ParticleBurst {
    float time = 0.f;
    int count = 10;
};

struct Particle {
    Vector3 position{0.f};  // in the system's simulation space
    Vector3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float startSize = 1.f;
    Color startColor = Color::White();
    float rotation = 0.f;  // degrees about the view axis
};

class ParticleSystem final : public Behaviour {
public:
    // One cycle lasts `duration` seconds; looping systems start over, others stop emitting.
    float duration = 1.f;
    bool loop = false;
    bool playOnAwake = true;
    float startDelay = 0.f;
    MinMaxFloat startLifetime{1.f};
    MinMaxFloat startSpeed{5.f};
    MinMaxFloat startSize{0.5f};
    MinMaxFloat startRotation{0.f};
    Color startColor = Color::White();
    // Multiplies the start colour over each particle's life.
    Gradient colorOverLifetime;
    // Size factor at the end of a particle's life (1 at its start, eased linearly).
    float sizeOverLifetimeEnd = 1.f;
    // Times the world's gravity (9.81 m/s² downwards).
    float gravityModifier = 0.f;
    // Fraction of speed lost per second.
    float drag = 0.f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    float rateOverTime = 10.f;
    std::vector<ParticleBurst> bursts;
    // Emission shape, facing the local +z axis.
    ParticleSystemShape shape = ParticleSystemShape::Cone;
    float shapeAngle = 25.f;   // cone half angle, degrees
    float shapeRadius = 0.1f;  // where on the shape particles start
    // Drawn unlit and blended unless a material is given.
    std::shared_ptr<Material> material;

    void Play();
    // Stops emitting; live particles play out.
    void Stop();
    // Removes every live particle (emission state unchanged).
    void Clear();
    // Adds `count` particles now, playing or not.
    void Emit(int count);
    // Advances by `dt` seconds; called each frame by Update.
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Emitting, or still showing particles; with children, the same for any system below it.
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return int(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    // Current colour and size of a particle.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // A particle's position in world space.
    Vector3 WorldPosition(const Particle& p) const;

    // Camera-facing quads of the live particles, for the renderer.
    Mesh& BuildBillboards(const Vector3& cameraRight, const Vector3& cameraUp);
    const Material& drawMaterial() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float Draw(const MinMaxFloat& r);
    // Placed: with a start point and velocity; unplaced (nothing draws): only age and looks.
    void EmitOne(bool place);
    void PlaceUnplaced();
    void EmitUntil(float from, float to);

    std::vector<Particle> particles_;
    float time_ = 0.f;
    float delayLeft_ = 0.f;
    float rateCarry_ = 0.f;
    float burstCarry_ = 0.f;
    bool playing_ = false;
    bool emitting_ = false;
    bool unplaced_ = false;  // some particles were born while nothing drew
    uint64_t rng_ = 0;
    std::unique_ptr<Mesh> billboards_;
    void ReserveBillboards(size_t particles);
    // Kept between frames so drawing allocates nothing once they have grown.
    std::vector<Vector3> scratchVertices_, scratchNormals_;
    std::vector<Vector2> scratchUV_;
    std::vector<Color> scratchColors_;
    std::vector<uint32_t> scratchTriangles_;
};

}  // namespace td
