#include "platform/scene/Transform.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

ObjectHandle Transform::handle() const { return owner_->handle(); }

void Transform::MarkFreshStale() {
    stale_ = true;
    ++poseVersion_;
    if (!freshBelow_) return;
    freshBelow_ = false;
    for (GameObject* c : children_) c->transform_.MarkStale();
}

void Transform::NoteChangeInScene() { owner_->scene().NoteChange(*owner_); }

#if defined(__SSE2__)
namespace {
// Four lanes: x, y, z and w (a vector's fourth lane is whatever its neighbour in memory was, and
// every result's fourth lane is dropped). Every lane takes the operations Vector3 and Quaternion
// take, in their order, so each result is theirs to the bit.
__m128 Load3(const Vector3& v) {
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
}
void Store3(Vector3& v, __m128 a) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&v.x), a);
    _mm_store_ss(&v.z, _mm_movehl_ps(a, a));
}
template <int X, int Y, int Z, int W>
__m128 Lanes(__m128 a) {
    return _mm_shuffle_ps(a, a, _MM_SHUFFLE(W, Z, Y, X));
}
// Vector3::Cross.
__m128 Cross(__m128 a, __m128 b) {
    return _mm_sub_ps(_mm_mul_ps(Lanes<1, 2, 0, 3>(a), Lanes<2, 0, 1, 3>(b)),
                      _mm_mul_ps(Lanes<2, 0, 1, 3>(a), Lanes<1, 2, 0, 3>(b)));
}
// Quaternion * Vector3: v + 2w(q x v) + 2 q x (q x v), as its three steps.
__m128 Rotate(__m128 q, __m128 v) {
    const __m128 t = _mm_mul_ps(Cross(q, v), _mm_set1_ps(2.0f));
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(t, Lanes<3, 3, 3, 3>(q))), Cross(q, t));
}
// Quaternion::Inverse: the signs of x, y and z flipped.
__m128 Inverse(__m128 q) { return _mm_xor_ps(q, _mm_castsi128_ps(_mm_set_epi32(0, INT32_MIN, INT32_MIN, INT32_MIN))); }
// Quaternion * Quaternion: x, y and z are ((a + b) + c) - d, w is ((a - b) - c) - d. Inline in
// every caller: a soldier's placing and its collider's world values each take one.
[[gnu::always_inline]] inline __m128 Multiply(__m128 q, __m128 o) {
    const __m128 wLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    const __m128 a = _mm_mul_ps(Lanes<3, 3, 3, 3>(q), o);
    const __m128 b = _mm_mul_ps(Lanes<0, 1, 2, 0>(q), Lanes<3, 3, 3, 0>(o));
    const __m128 c = _mm_mul_ps(Lanes<1, 2, 0, 1>(q), Lanes<2, 0, 1, 1>(o));
    const __m128 d = _mm_mul_ps(Lanes<2, 0, 1, 2>(q), Lanes<1, 2, 0, 2>(o));
    const auto addOrSub = [wLane](__m128 l, __m128 r) {
        return _mm_or_ps(_mm_andnot_ps(wLane, _mm_add_ps(l, r)), _mm_and_ps(wLane, _mm_sub_ps(l, r)));
    };
    return _mm_sub_ps(addOrSub(addOrSub(a, b), c), d);
}
}  // namespace
#endif

#if defined(__SSE2__)
namespace {
// A parent turned by the identity (+0, +0, +0, 1) at unit scale, bit for bit: the usual parent of a
// posed object (a soldier's unit). Turning a finite vector by it, or by its inverse, leaves every
// lane as it is, except that a zero lane comes out +0: every product with the rotation's zero lanes
// is a zero, and no mix of their signs makes a -0 through both cross products. So the turn is the
// vector plus +0, and scaling by one keeps a finite value.
[[gnu::always_inline]] inline bool Unturned(const Quaternion& rotation, const Vector3& scale) {
    const __m128i identity = _mm_set_epi32(0x3f800000, 0, 0, 0);
    const __m128i one = _mm_set1_epi32(0x3f800000);
    const __m128i r = _mm_cmpeq_epi32(_mm_castps_si128(_mm_loadu_ps(&rotation.x)), identity);
    const __m128i s = _mm_cmpeq_epi32(_mm_castps_si128(Load3(scale)), one);
    return (_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(r, s))) & 7) == 7 && _mm_movemask_ps(_mm_castsi128_ps(r)) == 15;
}
// Multiply(q, o) for q the identity (+0, +0, +0, 1), or its inverse (-0, -0, -0, 1) with
// `inverse`, and o finite: every product with q's zero lanes is a zero, so each lane is o's own
// plus a zero whose sign is the one those zeros leave through Multiply's adds and subtractions.
// With f the sign of o's lane flipped by q's zero sign, x, y and z end with -0 only when f of w and
// of the lane after next are set and f of the next lane is not; w only when none of x, y, z is.
[[gnu::always_inline]] inline __m128 MultiplyUnturned(__m128 o, bool inverse) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 wSign = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, 0, 0));
    const __m128 f = inverse ? _mm_xor_ps(o, sign) : o;
    const __m128 first = _mm_xor_ps(Lanes<3, 3, 3, 0>(f), wSign);
    const __m128 second = _mm_xor_ps(Lanes<2, 0, 1, 1>(f), wSign);
    const __m128 zero = _mm_and_ps(_mm_andnot_ps(Lanes<1, 2, 0, 2>(f), _mm_and_ps(first, second)), sign);
    return _mm_add_ps(o, zero);
}
// The lanes named by `lanes` are finite: only then is v - v zero.
[[gnu::always_inline]] inline bool Finite(__m128 v, int lanes) {
    return (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps())) & lanes) == lanes;
}
// The x, y and z lanes are finite: only then is v - v zero.
[[gnu::always_inline]] inline bool Finite(__m128 v) { return Finite(v, 7); }
}  // namespace
#endif

void Transform::Recompute() const {
    if (!parent_) {
        worldPosition_ = local_.position;
        worldRotation_ = local_.rotation;
        worldScale_ = local_.scale;
    } else {
        // The parent's world values once refreshed, then TransformPoint's arithmetic on them.
        const Transform& p = parent_->transform_;
        p.Refresh();
#if defined(__SSE2__)
        const __m128 rotation = _mm_loadu_ps(&p.worldRotation_.x);
        const __m128 scale = Load3(p.worldScale_);
        const __m128 position = Load3(local_.position);
        const __m128 turn = _mm_loadu_ps(&local_.rotation.x);
        const bool unturned = Unturned(p.worldRotation_, p.worldScale_);
        const __m128 turned = unturned && Finite(position) ? _mm_add_ps(position, _mm_setzero_ps())
                                                           : Rotate(rotation, _mm_mul_ps(scale, position));
        Store3(worldPosition_, _mm_add_ps(Load3(p.worldPosition_), turned));
        _mm_storeu_ps(&worldRotation_.x,
                      unturned && Finite(turn, 15) ? MultiplyUnturned(turn, false) : Multiply(rotation, turn));
        Store3(worldScale_, _mm_mul_ps(scale, Load3(local_.scale)));
#else
        worldPosition_ = p.worldPosition_ + p.worldRotation_ * Vector3::Scale(p.worldScale_, local_.position);
        worldRotation_ = p.worldRotation_ * local_.rotation;
        worldScale_ = Vector3::Scale(p.worldScale_, local_.scale);
#endif
        p.freshBelow_ = true;
    }
    stale_ = false;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Refresh();
#if defined(__SSE2__)
    Vector3 out;
    Store3(out, _mm_add_ps(Load3(worldPosition_),
                           Rotate(_mm_loadu_ps(&worldRotation_.x), _mm_mul_ps(Load3(worldScale_), Load3(local)))));
    return out;
#else
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
#endif
}

// Inline in SetPositionAndRotation, which has refreshed the object already.
inline Vector3 Transform::InverseTransformFreshPoint(Vector3 world) const {
#if defined(__SSE2__)
    // A zero scale gives 0.
    const __m128 d = Rotate(Inverse(_mm_loadu_ps(&worldRotation_.x)), _mm_sub_ps(Load3(world), Load3(worldPosition_)));
    const __m128 s = Load3(worldScale_);
    Vector3 out;
    Store3(out, _mm_and_ps(_mm_cmpneq_ps(s, _mm_setzero_ps()), _mm_div_ps(d, s)));
    return out;
#else
    Vector3 d = Quaternion::Inverse(worldRotation_) * (world - worldPosition_);
    Vector3 s = worldScale_;
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
#endif
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Refresh();
    return InverseTransformFreshPoint(world);
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->transform_.InverseTransformPoint(p) : p);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (!parent_) return SetLocalPositionAndRotation(p, q);
    // The child's own change cannot reach its parent, so the parent's world values serve both.
    const Transform& t = parent_->transform_;
    t.Refresh();
#if defined(__SSE2__)
    Vector3 localPosition;
    const bool unturned = Unturned(t.worldRotation_, t.worldScale_);
    if (const __m128 d = _mm_sub_ps(Load3(p), Load3(t.worldPosition_)); unturned && Finite(d))
        Store3(localPosition, _mm_add_ps(d, _mm_setzero_ps()));
    else
        localPosition = t.InverseTransformFreshPoint(p);
    Quaternion localRotation;
    const __m128 turn = _mm_loadu_ps(&q.x);
    _mm_storeu_ps(&localRotation.x, unturned && Finite(turn, 15) ? MultiplyUnturned(turn, true)
                                                                 : Multiply(Inverse(_mm_loadu_ps(&t.worldRotation_.x)), turn));
#else
    const Vector3 localPosition = t.InverseTransformFreshPoint(p);
    const Quaternion localRotation = Quaternion::Inverse(t.rotation()) * q;
#endif
    SetLocalPositionAndRotation(localPosition, localRotation);
}

void Transform::SetRotation(Quaternion q) {
    if (!parent_) return SetLocalRotation(q);
#if defined(__SSE2__)
    const Transform& p = parent_->transform_;
    p.Refresh();
    Quaternion local;
    _mm_storeu_ps(&local.x, Multiply(Inverse(_mm_loadu_ps(&p.worldRotation_.x)), _mm_loadu_ps(&q.x)));
    SetLocalRotation(local);
#else
    SetLocalRotation(Quaternion::Inverse(parent_->transform_.rotation()) * q);
#endif
}

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

Transform& Transform::GetChild(size_t i) const { return children_.at(i)->transform_; }

bool Transform::IsChildOf(const Transform& other) const {
    for (const GameObject* o = owner_; o; o = o->transform_.parent_)
        if (o == other.owner_) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    if (parent && parent->owner_ == parent_) return;
    if (!parent && !parent_) return;
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Scene& scene = owner_->scene();
    scene.UnlinkFromParent(*owner_);
    if (parent) {
        parent_ = parent->owner_;
        parent->children_.push_back(owner_);
        scene.order_.Changed();
    } else {
        scene.roots_.push_back(owner_);
        scene.order_.SubtreeMovedToEnd(*owner_);
    }
    ++scene.activations_;
    MarkStale();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        if (parent_) {
            Vector3 ps = parent_->transform_.lossyScale();
            SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z});
        } else {
            SetLocalScale(ws);
        }
    }
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name() == part) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

}  // namespace yf
