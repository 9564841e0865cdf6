#include "tank/BeltLanes.h"

#include <type_traits>

#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectTable.h"
#include "platform/scene/Transform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yf {

namespace {
const ObjectSlot* TableOf(const ObjectHandle& h) { return h.run ? h.run->objects.slots : nullptr; }

// A belt the lanes do not pose: one in step takes the side's step (as the first belt's), any other
// its own. Out of line, so that the lanes' loop keeps its registers.
[[gnu::noinline]] void MoveAlone(Belt& belt, bool inStep, float speed, float deltaTime) {
    if (!inStep) return belt.Move(speed, deltaTime);
    const float v = Belt::Stepped(belt.value, speed, deltaTime);
    belt.MoveTo(v, std::clamp(v, 0.0f, 1.0f), Mathf::Clamp01(v));
}
}  // namespace

void BeltLanes::Build(const std::vector<Belt>& side) {
    const size_t n = side.size();
    blocks_.assign((n + kLanes - 1) / kLanes, Block{});
    handles_.resize(n);
    segments_.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        const Belt& b = side[i];
        handles_[i] = b.beltTransform;
        Block& k = blocks_[i / kLanes];
        const size_t l = i % kLanes;
        const Vector3 d = b.posStep();
        const Quaternion s = b.rotStep();
        k.px[l] = b.originalLocalPos.x, k.py[l] = b.originalLocalPos.y, k.pz[l] = b.originalLocalPos.z;
        k.dx[l] = d.x, k.dy[l] = d.y, k.dz[l] = d.z;
        k.rx[l] = b.originalLocalRot.x, k.ry[l] = b.originalLocalRot.y, k.rz[l] = b.originalLocalRot.z;
        k.rw[l] = b.originalLocalRot.w;
        k.sx[l] = s.x, k.sy[l] = s.y, k.sz[l] = s.z, k.sw[l] = s.w;
    }
    orderVersion_ = 0;  // no scene's: resolved at the first use
    mixedRuns_ = false;
    for (const Belt& b : side) mixedRuns_ = mixedRuns_ || b.beltTransform.run != side.front().beltTransform.run;
}

void BeltLanes::Resolve(uint64_t orderVersion, const ObjectSlot* table) {
    for (size_t i = 0; i < handles_.size(); ++i) {
        GameObject* o = handles_[i].Get();
        segments_[i] = o ? &o->transform() : nullptr;
    }
    orderVersion_ = orderVersion;
    table_ = table;
}

#if defined(__SSE2__)
void BeltLanes::Pose(size_t firstBlock, size_t blocks, float t, float u, float (*out)[8]) const {
    const __m128 T = _mm_set1_ps(t);
    const __m128 U = _mm_set1_ps(u);
    const __m128 tiny = _mm_set1_ps(1e-12f);
    const __m128 one = _mm_set1_ps(1.0f);
    for (size_t b = 0; b < blocks; ++b, out += kLanes) {
        const Block& k = blocks_[firstBlock + b];
        // Pose's arithmetic lane by lane: the first pose plus the step times the clamp, then
        // Quaternion::normalized (the squares summed in its order, identity below 1e-12).
        __m128 px = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.dx), T), _mm_load_ps(k.px));
        __m128 py = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.dy), T), _mm_load_ps(k.py));
        __m128 pz = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.dz), T), _mm_load_ps(k.pz));
        __m128 x = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.sx), U), _mm_load_ps(k.rx));
        __m128 y = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.sy), U), _mm_load_ps(k.ry));
        __m128 z = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.sz), U), _mm_load_ps(k.rz));
        __m128 w = _mm_add_ps(_mm_mul_ps(_mm_load_ps(k.sw), U), _mm_load_ps(k.rw));
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)),
                                      _mm_mul_ps(w, w));
        const __m128 m = _mm_sqrt_ps(sum);
        const __m128 small = _mm_cmplt_ps(m, tiny);
        x = _mm_andnot_ps(small, _mm_div_ps(x, m));
        y = _mm_andnot_ps(small, _mm_div_ps(y, m));
        z = _mm_andnot_ps(small, _mm_div_ps(z, m));
        w = _mm_or_ps(_mm_and_ps(small, one), _mm_andnot_ps(small, _mm_div_ps(w, m)));
        // A belt's position then its rotation, as (x, y, z, 0, x, y, z, w).
        __m128 pw = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(x, y, z, w);
        _MM_TRANSPOSE4_PS(px, py, pz, pw);
        _mm_store_ps(out[0], px), _mm_store_ps(out[0] + 4, x);
        _mm_store_ps(out[1], py), _mm_store_ps(out[1] + 4, y);
        _mm_store_ps(out[2], pz), _mm_store_ps(out[2] + 4, z);
        _mm_store_ps(out[3], pw), _mm_store_ps(out[3] + 4, w);
    }
}
#endif

void BeltLanes::Move(std::vector<Belt>& side, float speed, float deltaTime, uint64_t orderVersion, bool handsOff) {
    if (side.empty()) return;
    if (side.size() != handles_.size()) Build(side);
    // Segments of another run than the first's (never made by TrackBelt) could go without this
    // scene's order moving: such a side resolves every belt on each use.
    if (mixedRuns_) {
        Resolve(0, nullptr);
    } else {
        const ObjectSlot* table = TableOf(side.front().beltTransform);
        if (orderVersion != orderVersion_ || table != table_) Resolve(orderVersion, table);
    }
    // The side's first belt's step, as TrackBelt takes it for every belt in step with it.
    const float from = side.front().value;
    const bool posed = side.front().posed;
    const float v = Belt::Stepped(from, speed, deltaTime);
    const float t = std::clamp(v, 0.0f, 1.0f);
    const float u = Mathf::Clamp01(v);
    Belt* const belts = side.data();
    const size_t n = side.size();
#if defined(__SSE2__)
    // First the poses, four at a time, then the stores: the stores keep few registers live
    // across the transform's out-of-line calls.
    alignas(16) float poses[kChunk][8];
    // The loop twice over: with hands off, a belt's value and handle need no look.
    const auto poseAll = [&](auto handsOffNow) {
        constexpr bool kHandsOff = decltype(handsOffNow)::value;
        for (size_t first = 0; first < n; first += kChunk) {
            const size_t count = n - first < kChunk ? n - first : kChunk;
            Pose(first / kLanes, (count + kLanes - 1) / kLanes, t, u, poses);
            const ObjectHandle* const handles = handles_.data() + first;
            Transform* const* const segments = segments_.data() + first;
            for (size_t l = 0; l < count; ++l) {
                Belt& belt = belts[first + l];
                // A belt out of step with the first (set by hand) takes its own step. Serials are
                // unique, so a belt whose serial is the lane's has the lane's segment; any other
                // poses by its own fields.
                const bool inStep = (kHandsOff || Belt::SameBits(belt.value, from)) && belt.posed == posed;
                if (!inStep || (!kHandsOff && belt.beltTransform.serial != handles[l].serial)) [[unlikely]] {
                    MoveAlone(belt, inStep, speed, deltaTime);
                    continue;
                }
                belt.value = v;
                if (Transform* segment = segments[l]) {
                    const float* p = poses[l];
                    segment->SetLocalPositionAndRotation(p, p + 4);
                    belt.posed = true;
                }
            }
        }
    };
    if (handsOff)
        poseAll(std::true_type{});
    else
        poseAll(std::false_type{});
#else
    (void)handsOff;
    for (size_t i = 0; i < n; ++i) {
        Belt& belt = belts[i];
        if (Belt::SameBits(belt.value, from) && belt.posed == posed)
            belt.MoveTo(v, t, u);
        else
            belt.Move(speed, deltaTime);
    }
#endif
}

}  // namespace yf
