#include "engine/render/particle_system.h"

#include "engine/core/game_object.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/registry.h"
#include "engine/render/render_quality.h"

namespace td {

namespace {
// Particles draw from their own generators so effects never shift the game's random sequence.
uint64_t gNextSeed = 0x9e3779b97f4a7c15ull;
// Back at its starting value, the counter hands the same seeds to systems that wake in the same
// order.
TD_STATIC_RESET([] { gNextSeed = 0x9e3779b97f4a7c15ull; });

// Steps the caller's state by a fixed odd amount and returns a scrambled copy of it. The
// arithmetic is unsigned, so overflow wraps by definition. It serves both for seeding a system and
// for its later draws.
uint64_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Built on first use and shared by the systems that have no material of their own, so a change to
// it would show in all of them.
const std::shared_ptr<Material>& ParticleMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto mat = Material::Transparent(Color::White(), false);
        mat->name = "Particle";
        mat->softDisc = true;
        mat->cullBackFaces = false;
        return mat;
    }();
    return m;
}
}  // namespace

// Holds the first colour before the first key and the last one after the last key. Two keys at the
// same time make a hard step: at that time the earlier one counts, just past it the blend starts
// from the later one.
Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            float span = keys[i].first - keys[i - 1].first;
            // With keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25 of the way to the second
            // colour.
            float f = span > 0.f ? (t - keys[i - 1].first) / span : 1.f;
            return Color::Lerp(keys[i - 1].second, keys[i].second, f);
        }
    return keys.back().second;
}

void ParticleSystem::Awake() {
    rng_ = SplitMix(gNextSeed);
    // Room for at most 256 up front: the default maximum of 1000 reserves 256, a maximum of 100
    // reserves 100, a negative one nothing. The list still grows past this when needed.
    particles_.reserve(size_t(std::min(std::max(maxParticles, 0), 256)));
    // Drawn: the quads of as many particles as fit now, so a pooled effect's first bursts in a
    // match allocate nothing (headless, where nothing draws them, no room is taken).
    if (gameObject().world().drawing()) ReserveBillboards(particles_.capacity());
}

void ParticleSystem::ReserveBillboards(size_t particles) {
    if (!billboards_) billboards_ = std::make_unique<Mesh>(gameObject().name() + " particles");
    billboards_->Reserve(particles * 4, particles * 6);
    scratchVertices_.reserve(particles * 4);
    scratchNormals_.reserve(particles * 4);
    scratchUV_.reserve(particles * 4);
    scratchColors_.reserve(particles * 4);
    scratchTriangles_.reserve(particles * 6);
}

void ParticleSystem::OnEnable() {
    EnabledList<ParticleSystem>::Add(this);
    // Switched on from a pool: start over, the way a fresh copy would.
    if (playOnAwake) {
        Clear();
        // Play returns at once while emitting_ is set, so a system switched off in mid-emission
        // must drop the flag here to get a fresh clock, carry and delay.
        playing_ = emitting_ = false;
        Play();
    }
}

void ParticleSystem::OnDisable() { EnabledList<ParticleSystem>::Remove(this); }

void ParticleSystem::Update() { Simulate(Time::deltaTime); }

// A constant takes no random number, so turning one into a range shifts the draws that follow it.
float ParticleSystem::Draw(const MinMaxFloat& r) {
    if (r.min == r.max) return r.min;
    // The top 24 bits fit a float exactly, so u stays below 1. The range 2 to 4 with u = 0.25
    // gives 2.5.
    float u = float(SplitMix(rng_) >> 40) / float(1ull << 24);
    return r.min + (r.max - r.min) * u;
}

void ParticleSystem::Play() {
    if (emitting_) return;
    playing_ = emitting_ = true;
    time_ = 0.f;
    rateCarry_ = 0.f;
    burstCarry_ = 0.f;
    delayLeft_ = std::max(startDelay, 0.f);
}

// playing_ stays true while particles remain; Simulate clears it once the last one has died.
void ParticleSystem::Stop() {
    emitting_ = false;
    playing_ = !particles_.empty();
}

void ParticleSystem::Clear() { particles_.clear(); }

// With children, searches depth first through this object and all below it and ends at the first
// live system. Other systems on this same object count too.
bool ParticleSystem::IsAlive(bool withChildren) const {
    if (emitting_ || !particles_.empty()) return true;
    if (!withChildren) return false;
    // A walk instead of a gathered list: asked every frame, it must not allocate.
    struct Walk {
        static bool Alive(const GameObject& go, const ParticleSystem* self) {
            for (const auto& c : go.components())
                if (auto* p = c->As<ParticleSystem>())
                    if (p != self && (p->emitting_ || !p->particles_.empty())) return true;
            for (const Transform* child : go.transform().children())
                if (Alive(child->gameObject(), self)) return true;
            return false;
        }
    };
    return Walk::Alive(gameObject(), this);
}

void ParticleSystem::Emit(int count) {
    const bool place = gameObject().world().drawing();
    for (int i = 0; i < count; ++i) EmitOne(place);
}

void ParticleSystem::EmitOne(bool place) {
    // A full system drops the particle before any draw, so refused particles leave the random
    // sequence where it was.
    if (int(particles_.size()) >= maxParticles) return;
    Particle p;
    // Every draw is made placed or not, so the lifetimes that follow are the same either way.
    const bool cone = shape == ParticleSystemShape::Cone;
    const float u1 = Draw({0.f, 1.f}), u2 = Draw({0.f, 1.f});
    const float along = Draw({0.f, 1.f});
    const float around = cone ? Draw({0.f, 2.f * Mathf::PI}) : 0.f;
    const float speed = Draw(startSpeed);
    if (place) {
        // Direction inside the cone (or sphere) around local +z, start point on its base disc.
        Vector3 dir;
        if (cone) {
            float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.f, 90.f) * Mathf::Deg2Rad);
            // Spreading cz evenly between cosMax and 1 spreads directions evenly over the cone's
            // cap instead of crowding its axis. At 60 degrees cosMax is 0.5, and u1 = 0.5 gives cz
            // = 0.75.
            float cz = 1.f - u1 * (1.f - cosMax);
            float s = std::sqrt(std::max(0.f, 1.f - cz * cz));
            float phi = u2 * 2.f * Mathf::PI;
            dir = {s * std::cos(phi), s * std::sin(phi), cz};
            // The root evens out the disc, whose area grows with the square of the radius: a
            // quarter of the particles start within half the radius.
            float rr = shapeRadius * std::sqrt(along);
            p.position = {rr * std::cos(around), rr * std::sin(around), 0.f};
        } else {
            // Evenly spread heights give evenly spread directions on a sphere: 0 to 1 for the half
            // facing +z, -1 to 1 for the whole.
            float cz = shape == ParticleSystemShape::Hemisphere ? u1 : u1 * 2.f - 1.f;
            float s = std::sqrt(std::max(0.f, 1.f - cz * cz));
            float phi = u2 * 2.f * Mathf::PI;
            dir = {s * std::cos(phi), s * std::sin(phi), cz};
            p.position = dir * (shapeRadius * along);
        }
        p.velocity = dir * speed;
        if (simulationSpace == ParticleSystemSimulationSpace::World) {
            const Transform& t = transform();
            // Converted once at birth, so world-space particles stay where they are when the
            // emitter moves on.
            p.position = t.TransformPoint(p.position);
            p.velocity = t.TransformDirection(p.velocity);
        }
    } else {
        unplaced_ = true;
    }
    // ColorOf and SizeOf divide by the lifetime, so it must not reach zero.
    p.lifetime = std::max(Draw(startLifetime), 1e-4f);
    p.startSize = Draw(startSize);
    p.startColor = startColor;
    p.rotation = Draw(startRotation);
    particles_.push_back(p);
}

void ParticleSystem::EmitUntil(float from, float to) {
    // Lower quality emits a share of what the effect asks for; what rounding drops carries over,
    // so small bursts still show some of the time rather than never.
    const float share = RenderQuality::Current().particleScale;
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to) {
            burstCarry_ += float(b.count) * share;
            int n = int(burstCarry_);
            burstCarry_ -= float(n);
            Emit(n);
        }
    rateCarry_ += std::max(rateOverTime, 0.f) * share * (to - from);
    int n = int(rateCarry_);
    rateCarry_ -= float(n);
    Emit(n);
}

void ParticleSystem::PlaceUnplaced() {
    const Vector3 at = simulationSpace == ParticleSystemSimulationSpace::World ? transform().position() : Vector3(0.f);
    for (Particle& p : particles_) {
        p.position = at;
        p.velocity = Vector3(0.f);
    }
    unplaced_ = false;
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.f) dt = 0.f;
    // Age first, so a particle emitted this frame lives its full lifetime from now on. While
    // nothing draws, nothing reads where particles are, only how many live and how long.
    const bool move = gameObject().world().drawing();
    Vector3 g(0.f);
    float keep = 1.f;
    if (move) {
        // Particles born while nothing drew start at the emitter, at rest.
        if (unplaced_) PlaceUnplaced();
        g = Vector3(0.f, -9.81f * gravityModifier, 0.f);
        if (simulationSpace == ParticleSystemSimulationSpace::Local && gravityModifier != 0.f)
            g = transform().InverseTransformDirection(g);
        // Held at zero, because drag 4 over a 0.5 s step would give -1 and send the particle
        // backwards.
        keep = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, so removal is cheap but order isn't kept. i stays
            // put because the one moved in has not been aged yet.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (move) {
            p.velocity = (p.velocity + g * dt) * keep;
            p.position += p.velocity * dt;
        }
        ++i;
    }

    if (emitting_) {
        float left = dt;
        if (delayLeft_ > 0.f) {
            float d = std::min(delayLeft_, left);
            delayLeft_ -= d;
            left -= d;
        }
        // A frame can cross the end of a cycle: emit up to it, then wrap or stop.
        while (left > 0.f && emitting_) {
            // With duration 1, looping, time_ 0.9 and 0.3 s left, the first step is 0.1 up to the
            // end and the second covers 0 to 0.2 of the next cycle. The small minimum lets a zero
            // duration run one short step and then stop.
            float step = std::min(left, std::max(duration, 1e-4f) - time_);
            // The first frame of a cycle must see bursts at time 0.
            EmitUntil(time_, time_ + step);
            time_ += step;
            left -= step;
            if (time_ >= duration) {
                if (loop && duration > 0.f) time_ = 0.f;
                else emitting_ = false;
            }
        }
    }
    playing_ = emitting_ || !particles_.empty();
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return p.startColor * colorOverLifetime.Evaluate(p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    // A start size of 0.5 with an end factor of 0 is 0.25 at half life. End factors above 1 make
    // it grow.
    return p.startSize * Mathf::LerpUnclamped(1.f, sizeOverLifetimeEnd, Mathf::Clamp01(p.age / p.lifetime));
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSystemSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

const Material& ParticleSystem::drawMaterial() const { return material ? *material : *ParticleMaterial(); }

Mesh& ParticleSystem::BuildBillboards(const Vector3& right, const Vector3& up) {
    // The scratch lists are reserved together, so one capacity speaks for all. Sizing by the
    // particle list's capacity rather than its count avoids growing again for each extra particle.
    if (!billboards_ || scratchVertices_.capacity() < particles_.size() * 4) ReserveBillboards(particles_.capacity());
    auto& v = scratchVertices_;
    auto& n = scratchNormals_;
    auto& uv = scratchUV_;
    auto& c = scratchColors_;
    auto& t = scratchTriangles_;
    v.clear();
    n.clear();
    uv.clear();
    c.clear();
    t.clear();
    // The cross product in this order points back at the camera and agrees with the winding of the
    // quads below.
    Vector3 facing = Vec3::Normalized(glm::cross(up, right));
    for (const Particle& p : particles_) {
        Vector3 pos = WorldPosition(p);
        float h = SizeOf(p) * 0.5f;
        float rad = p.rotation * Mathf::Deg2Rad;
        // Turns both half axes by the same angle within the view plane; at 90 degrees r lies along
        // up and u along minus right.
        Vector3 r = (right * std::cos(rad) + up * std::sin(rad)) * h;
        Vector3 u = (up * std::cos(rad) - right * std::sin(rad)) * h;
        Color col = ColorOf(p);
        // Index of this quad's first corner, read before the corners go in: the third particle
        // gets 8 and the triangles 8 9 10 and 8 10 11.
        uint32_t b = uint32_t(v.size());
        v.insert(v.end(), {pos - r - u, pos - r + u, pos + r + u, pos + r - u});
        uv.insert(uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
        for (int k = 0; k < 4; ++k) {
            n.push_back(facing);
            c.push_back(col);
        }
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    billboards_->SetVertices(v);
    billboards_->SetNormals(n);
    billboards_->SetUVs(uv);
    billboards_->SetColors(c);
    billboards_->SetTriangles(t);
    billboards_->RecalculateBounds();
    return *billboards_;
}

}  // namespace td
