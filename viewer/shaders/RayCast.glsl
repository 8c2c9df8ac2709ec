// "Hidden/Tessaril/RayCast" (appended to VolumeSampling.glsl): front-to-back ray casting of the volume
// within its proxy mesh.
//
// Steps: the base step is the box diagonal divided by "maxSamples", so that at most "maxSamples" samples
// always reach through the whole volume (a step of one voxel of the largest axis needs "maxSamples" = 1.733
// x "maxSlices"). Over empty samples the ray strides "leap" steps at a time; on the first sample that shows
// after a stride it goes back to one step past the last empty sample and walks single steps until it is past
// that point again, so strides skip empty space without skipping thin surfaces. The start is jittered by
// "rayOffset2D" (red channel, tiled over the pixels) within one step. A sample's opacity is given per voxel
// of the largest axis and corrected to the step length by a table ("_OpacityCorrection2D"). Rays end at the opaque depth ("depth2D", window
// depth, 1 where nothing is) with DEPTH_TEST; with INVERT_CULLING only the stretch between the front and back
// depths of the culling geometry ("cullFront2D", "cullBack2D", window depth, 0 where nothing is) is kept,
// with CULLING that stretch is removed (unless OVERLAY_VOIDS_CULLING lets the overlay show in it).
// Compositing ends early once the ray is all but opaque. The output is premultiplied colour and coverage.
//
// Where a sample's colour depends on its value alone, its renderer hands over tables instead
// (VolumeSampleTables): SAMPLE_TABLE looks the step's colour up by the sample's value, PREINTEGRATED by the
// values at both ends of the step (the value running linearly between them), so that long steps keep what
// lies between their samples. Those paths march in stretches (without CULLING's removed stretch, and
// without a test per sample for it) and test for zeros only with HIDE_ZEROS. With LEAP, SAMPLE_TABLE skips
// the bricks that show nothing ("_EmptyBricks3D") instead of striding, and its renderer gives it steps of
// at most a voxel ("_StepSamples"), so the picture is that of one sample per voxel.
//
// Gradients are fetched only where they are used: a gradient cut narrower than 0..1, TF_DATA_2D,
// or lighting (surfaceGradientFetches 0 to 3: 3 forward differences, 6 central differences, 32 or 54 fetches
// of wider stencils). SAMPLE_COUNT (for measurements only) writes the number of samples taken into red.

// The diagonal of the volume box (sqrt 3): the longest way through it, which "maxSamples" steps span.
const float kBoxDiagonal = 1.7320508;
// Coverage past which the rest of a ray cannot show: compositing stops.
const float kOpaqueEnough = 0.996;
// The largest opacity of a step whose share is taken, so that the scaling stays finite.
const float kMaxStepOpacity = 0.999999;
// A ray parameter beyond the far plane (rays run 0..1): a culled stretch that never starts.
const float kBeyondRay = 2.0;
// A gradient shorter than this has no direction to shade by.
const float kFlatGradient = 1e-6;

uniform sampler2D rayOffset2D;
uniform float leap;
uniform float maxSamples;
uniform float maxSlices;
uniform float opacity;
uniform float hideZeros;

#if defined(TESSARIL_PREINTEGRATED) || defined(TESSARIL_SAMPLE_TABLE)
#define TESSARIL_VALUE_TABLES
// The value tables' paths read scalar data only (one channel: red, or alpha for 8-bit data, the other
// channels 0 and alpha 1), so a sample's value is taken as red + alpha, whose mapping onto the table
// coordinate holds the channel weights: no weighting per sample.
uniform vec4 _ValueToTable;  // red + alpha of a texel to the table coordinate: scale, bias; for
                             // PREINTEGRATED, z and w for the sample table of its refined steps
uniform float _ZeroTexel;    // red + alpha of a texel whose value is 0
uniform float _StepSamples;  // the steps that span the box diagonal ("maxSamples", or more where they skip)
uniform sampler2D _SampleTable2D;
#if defined(TESSARIL_LEAP) && defined(TESSARIL_SAMPLE_TABLE)
#define TESSARIL_SKIP_EMPTY
// Per brick of "_BrickVoxels" voxels: the chessboard distance in bricks to the nearest brick where
// something shows (VolumeBrickMap).
uniform highp sampler3D _EmptyBricks3D;
uniform float _BrickVoxels;
#endif
#ifdef TESSARIL_PREINTEGRATED
uniform sampler2D _PreIntegrated2D;
uniform float _RefinedSteps;  // the sample-table steps (at most a voxel each) of one refined step
// The steps refined after a ray enters something from empty space: enough for a thin shell (a skull) that
// a step's two samples may straddle.
const int kRefinedEntrySteps = 2;
#endif
#else
uniform sampler2D _OpacityCorrection2D;
const float kCorrectionSize = 1024.0;
#endif

#ifdef TESSARIL_DEPTH_TEST
uniform sampler2D depth2D;
#endif
#if defined(TESSARIL_CULLING) || defined(TESSARIL_INVERT_CULLING)
uniform sampler2D cullFront2D;
uniform sampler2D cullBack2D;
#endif
#if defined(TESSARIL_LIGHT) || defined(TESSARIL_TF_LIGHT)
#define TESSARIL_LIT
uniform float surfaceThr;
uniform float surfaceAlpha;
uniform vec4 ambientColor;
uniform vec4 diffuseColor;
uniform vec4 specularColor;
uniform float shininess;
uniform float maxShadedSamples;
uniform float surfaceGradientFetches;
#endif
#ifdef TESSARIL_TF_LIGHT
uniform sampler2D tfLight2D;
#endif

#ifdef TESSARIL_LIT
// The gradient at p with the chosen stencil, of the values the gradient magnitude is taken of (before the
// value window, so that the window does not bend the normals).
vec3 gradientVector(vec3 p) {
    vec3 h = 1.0 / vec3(textureSize(data3D, 0));
    vec3 ex = vec3(h.x, 0.0, 0.0), ey = vec3(0.0, h.y, 0.0), ez = vec3(0.0, 0.0, h.z);
    if (surfaceGradientFetches < 0.5)
        return vec3(gradientSource(p + ex), gradientSource(p + ey), gradientSource(p + ez)) - vec3(gradientSource(p));
    vec3 g = vec3(gradientSource(p + ex) - gradientSource(p - ex), gradientSource(p + ey) - gradientSource(p - ey),
                  gradientSource(p + ez) - gradientSource(p - ez));
    if (surfaceGradientFetches < 1.5)
        return g;
    if (surfaceGradientFetches < 2.5) {
        // 32 fetches: the 26 neighbours (weighted as a Sobel stencil) and the axis neighbours two voxels away.
        g *= 2.0;
        for (int i = -1; i <= 1; i += 2)
            for (int j = -1; j <= 1; j += 2) {
                vec3 a = float(i) * ey + float(j) * ez, b = float(i) * ex + float(j) * ez;
                vec3 c = float(i) * ex + float(j) * ey;
                g += vec3(gradientSource(p + ex + a) - gradientSource(p - ex + a),
                          gradientSource(p + ey + b) - gradientSource(p - ey + b),
                          gradientSource(p + ez + c) - gradientSource(p - ez + c));
            }
        g += vec3(gradientSource(p + 2.0 * ex) - gradientSource(p - 2.0 * ex),
                  gradientSource(p + 2.0 * ey) - gradientSource(p - 2.0 * ey),
                  gradientSource(p + 2.0 * ez) - gradientSource(p - 2.0 * ez)) * 0.5;
        return g;
    }
    // 54 fetches: central differences along each axis over the 3 x 3 plane of neighbours across it.
    g = vec3(0.0);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            float w = (i == 0 ? 2.0 : 1.0) * (j == 0 ? 2.0 : 1.0);
            vec3 a = float(i) * ey + float(j) * ez, b = float(i) * ex + float(j) * ez;
            vec3 c = float(i) * ex + float(j) * ey;
            g += w * vec3(gradientSource(p + ex + a) - gradientSource(p - ex + a),
                          gradientSource(p + ey + b) - gradientSource(p - ey + b),
                          gradientSource(p + ez + c) - gradientSource(p - ez + c));
        }
    return g;
}

// Headlight shading of a surface sample; `toEye` points back along the ray.
vec3 shade(vec3 p, vec4 colour, vec3 toEye) {
    vec3 g = gradientVector(p);
    float len = length(g);
    if (len < kFlatGradient)
        return colour.rgb;
    vec3 n = -g / len;
    float diffuse = max(dot(n, toEye), 0.0);
    float specular = pow(max(dot(n, toEye), 0.0), shininess);
#ifdef TESSARIL_TF_LIGHT
    vec3 light = textureLod(tfLight2D, vec2(diffuse, specular), 0.0).rgb;
    return clamp(colour.rgb * (ambientColor.rgb + light), 0.0, 1.0);
#else
    return clamp(colour.rgb * (ambientColor.rgb + diffuseColor.rgb * diffuse) + specularColor.rgb * specular, 0.0, 1.0);
#endif
}
#endif

#ifdef TESSARIL_VALUE_TABLES
float texelValue(vec3 p) {
    vec4 texel = textureLod(data3D, p, 0.0);
    return texel.r + texel.a;
}

// The premultiplied colour and step opacity of the sample of texel value `v` in the sample table.
vec4 sampleColour(float v, vec2 toTable) {
    vec4 c = textureLod(_SampleTable2D, vec2(v * toTable.x + toTable.y, 0.5), 0.0);
#ifdef TESSARIL_HIDE_ZEROS
    c = v == _ZeroTexel ? vec4(0.0) : c;
#endif
    return c;
}

#ifdef TESSARIL_PREINTEGRATED
// The step from `p` to `p + dp` sampled at single voxels: where a ray enters something from empty space,
// the value does not run linearly over a long step but jumps within a voxel or two, and how much of that
// edge a ray crosses before it is opaque decides its colour.
vec4 refinedStep(vec3 p, vec3 dp, inout int taken) {
    vec3 sub = dp / _RefinedSteps;
    vec4 c = vec4(0.0);
    int k = int(_RefinedSteps);
    for (int j = 0; j < k && c.a <= kOpaqueEnough; ++j) {
        p += sub;
        ++taken;
        c += (1.0 - c.a) * sampleColour(texelValue(p), _ValueToTable.zw);
    }
    return c;
}
#endif

// The premultiplied colour and opacity of the step from texel value `front` to `back`.
vec4 stepColour(float front, float back) {
#ifdef TESSARIL_PREINTEGRATED
    vec4 c = textureLod(_PreIntegrated2D, vec2(front, back) * _ValueToTable.x + _ValueToTable.y, 0.0);
#ifdef TESSARIL_HIDE_ZEROS
    // A step between two zeros shows nothing.
    c = front == _ZeroTexel && back == _ZeroTexel ? vec4(0.0) : c;
#endif
    return c;
#else
    return sampleColour(back, _ValueToTable.xy);
#endif
}

#ifdef TESSARIL_SKIP_EMPTY
// Composites the stretch from..to on the same grid of steps as a march without skipping, but jumps over
// the bricks that show nothing: from a brick at distance d (VolumeBrickMap) to the first step past the cube
// of bricks within d - 1 of it, where every sample would be transparent. The picture is the one of all the
// steps taken.
void marchSkipping(ViewRay ray, float from, float to, float dt, float jitter, inout vec4 result, inout int budget,
                   inout int taken) {
    float first = from + jitter * dt;
    if (first > to || budget <= 0 || result.a > kOpaqueEnough)
        return;
    vec3 origin = ray.origin + 0.5;
    vec3 bricksPerUnit = vec3(textureSize(data3D, 0)) / _BrickVoxels;
    vec3 lastBrick = vec3(textureSize(_EmptyBricks3D, 0) - 1);
    // An axis the ray runs along never bounds a jump.
    vec3 direction = mix(ray.direction, vec3(1e-20), equal(ray.direction, vec3(0.0)));
    vec3 ahead = step(0.0, direction);
    vec3 inverse = 1.0 / direction;
    int n = min(budget, int((to - first) / dt) + 1);
    int k = 0;  // the step of the next sample
    for (int i = 0; i < n && k < n; ++i) {
        float t = first + float(k) * dt;
        vec3 p = origin + t * ray.direction;
        vec3 brick = clamp(floor(p * bricksPerUnit), vec3(0.0), lastBrick);
        float d = texelFetch(_EmptyBricks3D, ivec3(brick), 0).r;
        vec3 wall = (brick + ahead * d - (1.0 - ahead) * (d - 1.0)) / bricksPerUnit;
        vec3 out3 = (wall - origin) * inverse;
        float leave = min(min(out3.x, out3.y), out3.z);
        bool empty = d > 0.5;
        vec4 c = sampleColour(texelValue(p), _ValueToTable.xy);
        result += (1.0 - result.a) * (empty ? vec4(0.0) : c);
        taken += empty ? 0 : 1;
        k = empty ? max(k + 1, int(ceil((leave - first) / dt))) : k + 1;
        if (result.a > kOpaqueEnough)
            break;
    }
    budget -= min(k, n);
}
#endif

// Composites the samples of the ray's stretch from..to into `result`, taking at most `budget` of them.
void march(ViewRay ray, float from, float to, float dt, float stride, float jitter, inout vec4 result,
           inout int budget, inout int taken) {
#ifdef TESSARIL_SKIP_EMPTY
    marchSkipping(ray, from, to, dt, jitter, result, budget, taken);
    return;
#endif
    float t = from + jitter * dt;
    if (t > to || budget <= 0 || result.a > kOpaqueEnough)
        return;
    vec3 p = ray.origin + t * ray.direction + 0.5;
#ifdef TESSARIL_PREINTEGRATED
    float front = texelValue(p);
    --budget;
    ++taken;
#else
    // The sample at `from` is composited too: start one step before it.
    float front = 0.0;
    t -= dt;
    p -= dt * ray.direction;
#endif
    int n = min(budget, int((to - t) / dt));
    vec3 dp = dt * ray.direction;
#ifdef TESSARIL_PREINTEGRATED
    int entered = 0;  // non-empty steps since the ray left empty space
#endif
    int i = 0;
#ifndef TESSARIL_PREINTEGRATED
    // Two samples a turn, the ray's coverage tested once: each turn of a loop costs llvmpipe its masks,
    // and a sample past kOpaqueEnough adds under half a grey level.
    for (; i + 1 < n; i += 2) {
        p += dp;
        vec4 c = stepColour(front, texelValue(p));
        p += dp;
        vec4 d = stepColour(front, texelValue(p));
        result += (1.0 - result.a) * c;
        result += (1.0 - result.a) * d;
        if (result.a > kOpaqueEnough)
            break;
    }
    // The odd sample left, if the ray goes on.
    if (result.a > kOpaqueEnough)
        i += 2;
    else if (i < n) {
        p += dp;
        result += (1.0 - result.a) * stepColour(front, texelValue(p));
        ++i;
    }
#else
    for (; i < n; ++i) {
        p += dp;
        float back = texelValue(p);
        vec4 c = stepColour(front, back);
#ifdef TESSARIL_PREINTEGRATED
        bool empty = c.a <= 0.0;
        if (!empty && entered < kRefinedEntrySteps)
            c = refinedStep(p - dp, dp, taken);
        entered = empty ? 0 : entered + 1;
#endif
        result += (1.0 - result.a) * c;
        if (result.a > kOpaqueEnough) {
            ++i;
            break;
        }
        front = back;
    }
#endif
    float last = t + float(i) * dt;
#ifdef TESSARIL_PREINTEGRATED
    // The shorter step from the last sample to the stretch's end (the back of the box), with its opacity
    // scaled to its length: without it, what lies within a long step of the back face comes and goes with
    // the ray offset. Steps of at most a voxel leave out less than a voxel, as any caster does, and skip it:
    // llvmpipe's frames grow by a sixth with it.
    if (result.a <= kOpaqueEnough && i < budget && to > last) {
        vec4 c = stepColour(front, texelValue(ray.origin + to * ray.direction + 0.5));
        float alpha = 1.0 - pow(1.0 - min(c.a, kMaxStepOpacity), (to - last) / dt);
        result += (1.0 - result.a) * (c.a > 0.0 ? c * (alpha / c.a) : c);
        ++i;
    }
#endif
    budget -= i;
    taken += i;
}
#endif

void main() {
    ViewRay ray = viewRay();
    vec2 span = boxSpan(ray);
    if (!isRayFragment(ray, span))
        discard;
    float tEnter = span.x;
    float tLeave = span.y;
#ifdef TESSARIL_DEPTH_TEST
    tLeave = min(tLeave, depthToRay(ray, textureLod(depth2D, ray.uv, 0.0).r));
#endif
    float cutFrom = kBeyondRay, cutTo = kBeyondRay;  // a removed stretch; none by default
#if defined(TESSARIL_CULLING) || defined(TESSARIL_INVERT_CULLING)
    float front = depthToRay(ray, textureLod(cullFront2D, ray.uv, 0.0).r);
    float back = depthToRay(ray, textureLod(cullBack2D, ray.uv, 0.0).r);
#ifdef TESSARIL_INVERT_CULLING
    tEnter = max(tEnter, front);
    tLeave = min(tLeave, back);
#else
    cutFrom = front;
    cutTo = back;
#endif
#endif

    float rayLength = length(ray.direction);
#ifdef TESSARIL_VALUE_TABLES
    float samples = max(_StepSamples, 1.0);
#else
    float samples = max(maxSamples, 1.0);
#endif
    float dt = kBoxDiagonal / (samples * rayLength);
    float stride = dt * max(leap, 1.0);
    vec2 offsetSize = vec2(textureSize(rayOffset2D, 0));
    float jitter = fract(textureLod(rayOffset2D, gl_FragCoord.xy / offsetSize, 0.0).r);
    vec4 result = vec4(0.0);
    int taken = 0;

#ifdef TESSARIL_VALUE_TABLES
    int budget = int(samples);
#ifdef TESSARIL_CULLING
    if (cutTo >= cutFrom) {
        march(ray, tEnter, min(tLeave, cutFrom), dt, stride, jitter, result, budget, taken);
        march(ray, max(tEnter, cutTo), tLeave, dt, stride, jitter, result, budget, taken);
    } else {
        march(ray, tEnter, tLeave, dt, stride, jitter, result, budget, taken);
    }
#else
    march(ray, tEnter, tLeave, dt, stride, jitter, result, budget, taken);
#endif
#else
    float t = tEnter + jitter * dt;
    vec3 toEye = -normalize(ray.direction);
    bool skipZeros = hideZeros > 0.5;
    bool strode = false;
    float walkUntil = -1.0;
    int count = int(samples);
#ifdef TESSARIL_LIT
    int shaded = 0;
    int maxShaded = int(maxShadedSamples);
#endif
    for (int i = 0; i < count; ++i) {
        if (t > tLeave)
            break;
        ++taken;
        vec3 p = ray.origin + t * ray.direction + 0.5;
#ifdef TESSARIL_CULLING
        bool culled = t >= cutFrom && t <= cutTo;
#else
        const bool culled = false;
#endif
        float value = 0.0;
        vec4 colour = culled ? vec4(0.0) : dataColour(p, skipZeros, -1.0, value);
#ifdef TESSARIL_OVERLAY
#ifdef TESSARIL_OVERLAY_VOIDS_CULLING
        colour = withOverlay(colour, overlayColour(p));
#else
        if (!culled)
            colour = withOverlay(colour, overlayColour(p));
#endif
#endif
        colour.a = clamp(colour.a * opacity, 0.0, 1.0);
        // Selects rather than branches: llvmpipe runs every branch for the whole group of pixels anyway,
        // and the masks of continue statements cost more than the arithmetic they skip.
        bool empty = colour.a <= 0.0;
        // A stride landed on something: walk back over the stretch it skipped.
        bool walkBack = !empty && strode && stride > dt;
        bool composite = !empty && !walkBack;
#ifdef TESSARIL_LIT
        if (composite && !culled && value >= surfaceThr && shaded < maxShaded) {
            colour.rgb = shade(p, colour, toEye);
            colour.a = max(colour.a, surfaceAlpha);
            ++shaded;
        }
#endif
        float corrected = textureLod(_OpacityCorrection2D,
                                     vec2(colour.a * (kCorrectionSize - 1.0) / kCorrectionSize + 0.5 / kCorrectionSize, 0.5), 0.0).r;
        float alpha = composite ? corrected : 0.0;
        result.rgb += (1.0 - result.a) * alpha * colour.rgb;
        result.a += (1.0 - result.a) * alpha;
        if (result.a > kOpaqueEnough)
            break;
        strode = empty && t >= walkUntil;
        walkUntil = walkBack ? t : walkUntil;
        t += strode ? stride : (walkBack ? dt - stride : dt);
    }
#endif
#ifdef TESSARIL_SAMPLE_COUNT
    fragColor = vec4(float(taken), 0.0, 0.0, 1.0);
#else
    fragColor = result;
#endif
}
