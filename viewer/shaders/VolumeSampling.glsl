// GLSL shared by the ray-cast and slice programs: the view ray of a fragment, the volume box, the sample's
// value, gradient and colour through the value window, cut ranges, transfer functions and overlay.
//
// Space: rays are traced in the volume object's own space, where the volume fills the box -0.5..0.5 on each
// axis (texture coordinates are that position + 0.5). A ray is reconstructed from the camera's actual inverse
// view-projection matrix, so custom projections (a mirrored slice view, an orthographic one) carry through; t
// runs from 0 at the near plane to 1 at the far plane.
//
// Declarations and functions; the ray-cast and slice programs (RayCast.glsl, RayIntersect.glsl) are
// appended to it, after the "#version 300 es" line that the registration puts first.

precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler3D;

in vec3 objectPosition;
in vec4 nearObject;
in vec4 farObject;
out vec4 fragColor;

uniform vec4 _ScreenParams;

uniform sampler3D data3D;
uniform vec4 dataChannelWeight;
uniform float contrast;
uniform float brightness;
uniform float valueRangeMin;
uniform float valueRangeMax;
uniform float cutValueRangeMin;
uniform float cutValueRangeMax;
uniform float gradientRangeMin;
uniform float gradientRangeMax;
uniform float cutGradientRangeMin;
uniform float cutGradientRangeMax;

#if defined(TESSARIL_TF_DATA) || defined(TESSARIL_TF_DATA_2D)
uniform sampler2D tfData2D;
uniform float tfDataBlendMode;
#endif
#if defined(TESSARIL_RGBA_OVERLAY) || defined(TESSARIL_TF_OVERLAY)
#define TESSARIL_OVERLAY
uniform sampler3D overlay3D;
uniform vec4 overlayChannelWeight;
uniform float overlayBlendMode;
#endif
#ifdef TESSARIL_TF_OVERLAY
uniform sampler2D tfOverlay2D;
uniform float tfOverlayBlendMode;
#endif

// A direction component below this counts as parallel to the axis (no division by it).
const float kParallel = 1e-12;

struct ViewRay {
    vec3 origin;     // object space, on the near plane
    vec3 direction;  // object space, near plane to far plane
    float nearW;     // the homogeneous weights of the two ends, for depths along the ray
    float farW;
    vec2 uv;         // 0..1 across the target
};

ViewRay viewRay() {
    ViewRay ray;
    ray.uv = gl_FragCoord.xy / _ScreenParams.xy;
    ray.origin = nearObject.xyz / nearObject.w;
    ray.direction = farObject.xyz / farObject.w - ray.origin;
    ray.nearW = nearObject.w;
    ray.farW = farObject.w;
    return ray;
}

// The ray parameter of the point at window depth `depth` (0 near, 1 far) on the ray: that point is the
// homogeneous blend (1 - depth) near + depth far of the two ends (the object's matrix is affine), so no
// matrix work is needed.
float depthToRay(ViewRay ray, float depth) {
    return depth * ray.farW / ((1.0 - depth) * ray.nearW + depth * ray.farW);
}

// Where the ray enters and leaves the volume box (enter > leave: no hit), limited to the view's depth range.
vec2 boxSpan(ViewRay ray) {
    vec3 d = ray.direction;
    d = vec3(abs(d.x) < kParallel ? kParallel : d.x, abs(d.y) < kParallel ? kParallel : d.y,
             abs(d.z) < kParallel ? kParallel : d.z);
    vec3 a = (vec3(-0.5) - ray.origin) / d;
    vec3 b = (vec3(0.5) - ray.origin) / d;
    vec3 lo = min(a, b);
    vec3 hi = max(a, b);
    return vec2(max(max(max(lo.x, lo.y), lo.z), 0.0), min(min(min(hi.x, hi.y), hi.z), 1.0));
}

// Whether this fragment of the proxy mesh is the one that stands for its pixel: the slice pass draws both
// faces (so that neither a mirrored projection nor the culling switch decide what is drawn), the ray-cast
// pass the faces where rays leave the box, and only a fragment on the far half of the ray's span through
// the box goes on.
bool isRayFragment(ViewRay ray, vec2 span) {
    float t = dot(objectPosition - ray.origin, ray.direction) / dot(ray.direction, ray.direction);
    return span.x < span.y && t >= 0.5 * (span.x + span.y);
}

float dataValue(vec3 p) {
    return dot(textureLod(data3D, p, 0.0), dataChannelWeight);
}

// Where v lies in the window lo..hi as a fraction (0 at lo, 1 at hi). An empty window (lo = hi) is a hard
// threshold at its value: 0 below it, 1 at and above it, with no division by zero. The renderers hand over
// the cut bounds by the same rule, so samples and bounds are compared on one scale.
float windowFraction(float v, float lo, float hi) {
    return hi != lo ? (v - lo) / (hi - lo) : (v < lo ? 0.0 : 1.0);
}

float windowed(float value) {
    return windowFraction(value, valueRangeMin, valueRangeMax);
}

// The value gradients are taken of, as the histogram counts it: the largest channel x weight, before the
// value window (so that moving the window neither scales gradients nor moves what a gradient cut removes).
float gradientSource(vec3 p) {
    vec4 c = textureLod(data3D, p, 0.0) * dataChannelWeight;
    return max(max(c.r, c.g), max(c.b, c.a));
}

// Gradient magnitude: central differences over one voxel, not halved, at most 1 (as the histogram counts
// it); six fetches.
float gradientMagnitude(vec3 p) {
    vec3 h = 1.0 / vec3(textureSize(data3D, 0));
    float gx = gradientSource(p + vec3(h.x, 0.0, 0.0)) - gradientSource(p - vec3(h.x, 0.0, 0.0));
    float gy = gradientSource(p + vec3(0.0, h.y, 0.0)) - gradientSource(p - vec3(0.0, h.y, 0.0));
    float gz = gradientSource(p + vec3(0.0, 0.0, h.z)) - gradientSource(p - vec3(0.0, 0.0, h.z));
    return min(length(vec3(gx, gy, gz)), 1.0);
}

// Transfer-function blend modes: 1 replace, 2 multiply, 3 add; anything else keeps the base.
vec4 blendColour(vec4 base, vec4 colour, float mode) {
    bool replace = mode < 1.5 && mode > 0.5;
    bool multiply = mode < 2.5 && mode > 1.5;
    bool add = mode < 3.5 && mode > 2.5;
    return replace ? colour : multiply ? base * colour : add ? clamp(base + colour, 0.0, 1.0) : base;
}

// The colour (straight alpha) of the data at p; alpha 0 for a sample that a zero, a cut range or a window
// leaves out. `baseAlpha` < 0 takes the windowed value as alpha (the ray caster's grey), else that alpha.
// `value` receives the windowed value (0 for a sample left out). Written with selects, not early returns:
// llvmpipe runs both sides of a branch, so the selects are the cheaper form of the same result.
vec4 dataColour(vec3 p, bool skipZeros, float baseAlpha, out float value) {
#ifdef TESSARIL_RGBA_DATA
    vec4 rgba = textureLod(data3D, p, 0.0);
    bool leftOut = skipZeros && rgba == vec4(0.0);
    value = max(max(rgba.r, rgba.g), rgba.b);
    vec4 colour = rgba;
#else
    float raw = dataValue(p);
    float w = windowed(raw);
    bool leftOut = (skipZeros && raw == 0.0) || w < cutValueRangeMin || w > cutValueRangeMax;
    float g = 0.0;
    // A keyword, not a uniform test: llvmpipe runs both sides of a branch, fetches included.
#if defined(TESSARIL_TF_DATA_2D) || defined(TESSARIL_GRADIENT_CUT)
    g = windowFraction(gradientMagnitude(p), gradientRangeMin, gradientRangeMax);
    leftOut = leftOut || g < cutGradientRangeMin || g > cutGradientRangeMax;
#endif
    value = clamp(w, 0.0, 1.0);
    vec4 colour = vec4(vec3(value), baseAlpha < 0.0 ? value : baseAlpha);
#if defined(TESSARIL_TF_DATA)
    colour = blendColour(colour, textureLod(tfData2D, vec2(value, 0.5), 0.0), tfDataBlendMode);
#elif defined(TESSARIL_TF_DATA_2D)
    colour = blendColour(colour, textureLod(tfData2D, vec2(value, clamp(g, 0.0, 1.0)), 0.0), tfDataBlendMode);
#endif
#endif
    colour.rgb = clamp((colour.rgb - 0.5) * contrast + 0.5 + brightness, 0.0, 1.0);
    value = leftOut ? 0.0 : value;
    return leftOut ? vec4(0.0) : colour;
}

#ifdef TESSARIL_OVERLAY
// The overlay's colour at p (straight alpha).
vec4 overlayColour(vec3 p) {
    vec4 texel = textureLod(overlay3D, p, 0.0);
#ifdef TESSARIL_RGBA_OVERLAY
    return texel * overlayChannelWeight;
#else
    float v = dot(texel, overlayChannelWeight);
    vec4 base = vec4(clamp(v, 0.0, 1.0));
    return blendColour(base, textureLod(tfOverlay2D, vec2(clamp(v, 0.0, 1.0), 0.5), 0.0), tfOverlayBlendMode);
#endif
}

// The overlay combined with the data colour: replace where the overlay shows, multiply or add.
vec4 withOverlay(vec4 colour, vec4 overlay) {
    if (overlayBlendMode < 1.5)
        return overlay.a > 0.0 ? overlay : colour;
    return blendColour(colour, overlay, overlayBlendMode);
}
#endif
